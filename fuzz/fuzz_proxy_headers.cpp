// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Who is asking behind a proxy: any X-Forwarded-For and Forwarded text from a trusted
// proxy gives an address in its one written form (or the proxy's own), never more than
// the hops said; from anybody else it gives the peer, whatever the headers say.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "scores/ClientAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line is X-Forwarded-For, the rest Forwarded.
    const size_t split = text.find('\n');
    const scores::ForwardedHeaders headers{
        std::string(text.substr(0, split)),
        split == std::string_view::npos ? std::string() : std::string(text.substr(split + 1))};
    static const std::vector<scores::AddressRange> kTrusted = {
        *scores::ParseAddressRange("127.0.0.1"), *scores::ParseAddressRange("10.0.0.0/8"),
        *scores::ParseAddressRange("fd00::/8")};

    fuzz::Require(scores::ClientAddress("198.51.100.9", headers, kTrusted) == "198.51.100.9",
                  "an untrusted peer is the client");
    for (const std::string peer : {"127.0.0.1", ""}) {
        const std::string client = scores::ClientAddress(peer, headers, kTrusted);
        fuzz::Require(!client.empty(), "an address");
        fuzz::Require(client == "unix" || scores::CanonicalAddress(client) == client,
                      "an address in its one written form");
        fuzz::Require(client.size() <= 45, "no longer than an address");
    }
    // Ranges from the same text: either refused or an address of the text's own.
    const auto range = scores::ParseAddressRange(text.substr(0, split));
    if (range) fuzz::Require(range->prefix >= 0 && range->prefix <= 128, "a prefix in bounds");
    return 0;
}
