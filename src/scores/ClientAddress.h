// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Who is asking, behind a reverse proxy. Only a proxy the operator names
// (--trusted-proxy) may say whom it forwards for: from anybody else X-Forwarded-For and
// Forwarded are words a client wrote and are ignored. The hops are read right to left,
// past every trusted proxy, to the first address no trusted proxy is: that is the client.
// A hop that is no address stops the walk at the proxy that passed it on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

// An address or a range ("127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8").
struct AddressRange {
    std::array<uint8_t, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    int prefix = 128;
};

// nullopt when `text` is neither an address nor a range.
std::optional<AddressRange> ParseAddressRange(std::string_view text);

// The address in its one written form (IPv4 dotted, IPv6 compressed, no brackets or
// port); nullopt when it is none.
std::optional<std::string> CanonicalAddress(std::string_view text);

struct ForwardedHeaders {
    std::string xForwardedFor;  // every X-Forwarded-For header, joined with ", "
    std::string forwarded;      // every Forwarded header, joined with ", "
};

// True when `peer` is one of the trusted proxies, or empty (the Unix socket).
bool IsTrustedPeer(const std::string& peer, const std::vector<AddressRange>& trusted);

// `peer`: the address the connection comes from; empty for the server's Unix socket,
// which only a proxy on this machine can reach and so is always trusted. Forwarded wins
// over X-Forwarded-For when both are there.
std::string ClientAddress(const std::string& peer, const ForwardedHeaders& headers,
                          const std::vector<AddressRange>& trusted);

}  // namespace scores
