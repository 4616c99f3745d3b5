// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/ClientAddress.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <cstring>

namespace scores {
namespace {

// Works out which address a request comes from when proxies stand in between. Addresses are held
// as 16 bytes, IPv4 in its IPv6-mapped form, so one comparison serves both kinds.
// ParseAddressRange builds the trusted ranges in that form. ClientAddress first checks the
// connection's own address against them, and only then splits the forwarding header into hops and
// walks these from the right. Written turns the bytes back into one spelling, so the same address
// gives the same text however it was sent.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<std::array<uint8_t, 16>> AddressBytes(std::string_view text)
{
    // 45 characters is the longest text form of an IPv6 address, one with a dotted IPv4 tail;
    // longer text is refused before it is copied.
    if (text.empty() || text.size() > 45) return std::nullopt;
    // inet_pton needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    std::array<uint8_t, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        // Bytes 0 to 9 stay zero, 10 and 11 become 0xff and the four IPv4 bytes follow, already in
        // network order.
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    if (inet_pton(AF_INET6, copy.c_str(), bytes.data()) == 1) return bytes;
    return std::nullopt;
}

bool IsMappedV4(const std::array<uint8_t, 16>& bytes)
{
    for (int i = 0; i < 10; ++i) {
        if (bytes[i] != 0) return false;
    }
    return bytes[10] == 0xff && bytes[11] == 0xff;
}

std::string Written(const std::array<uint8_t, 16>& bytes)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (IsMappedV4(bytes)) {
        inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    } else {
        inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
    }
    return text;
}

bool InRange(const std::array<uint8_t, 16>& address, const AddressRange& range)
{
    for (int bit = 0; bit < range.prefix; ++bit) {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
        if ((address[bit / 8] & mask) != (range.bytes[bit / 8] & mask)) return false;
    }
    return true;
}

// A hop as proxies write it: "1.2.3.4", "1.2.3.4:5678", "[::1]", "[::1]:5678", "::1",
// or in Forwarded, any of those in quotes.
std::optional<std::array<uint8_t, 16>> HopAddress(std::string_view hop)
{
    hop = Trim(hop);
    if (hop.size() >= 2 && hop.front() == '"' && hop.back() == '"') {
        hop = hop.substr(1, hop.size() - 2);
    }
    if (!hop.empty() && hop.front() == '[') {
        const size_t close = hop.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view rest = hop.substr(close + 1);
        // After the bracket only a port may follow. Its digits are not looked at, since the port
        // is dropped anyway.
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        return AddressBytes(hop.substr(1, close - 1));
    }
    // One colon: an IPv4 address with a port. More: an IPv6 address without brackets.
    const size_t colon = hop.find(':');
    if (colon != std::string_view::npos && hop.find(':', colon + 1) == std::string_view::npos) {
        hop = hop.substr(0, colon);
    }
    return AddressBytes(hop);
}

// Keeps empty parts: "a," gives "a" and "", and an empty text gives one empty part. The parts
// point into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "for=", in any case, as parameter names are.
bool StartsWithFor(std::string_view pair)
{
    // "for=" with nothing after it does not count, which leaves the hop empty, as if it were
    // missing.
    if (pair.size() <= 4 || pair[3] != '=') return false;
    for (size_t i = 0; i < 3; ++i) {
        if (std::tolower(static_cast<unsigned char>(pair[i])) != "for"[i]) return false;
    }
    return true;
}

// The for= of each element of a Forwarded header, in order; an element without one is
// an unknown hop (an empty string).
std::vector<std::string_view> ForwardedHops(std::string_view header)
{
    std::vector<std::string_view> hops;
    for (const std::string_view element : Split(header, ',')) {
        std::string_view hop;
        for (const std::string_view pair : Split(element, ';')) {
            const std::string_view trimmed = Trim(pair);
            // If an element has several for= pairs, the last one is used.
            if (StartsWithFor(trimmed)) hop = trimmed.substr(4);
        }
        hops.push_back(hop);
    }
    return hops;
}

}  // namespace

std::optional<AddressRange> ParseAddressRange(std::string_view text)
{
    AddressRange range;
    const size_t slash = text.find('/');
    // Without a slash this is substr(0, npos), the whole text.
    const auto bytes = AddressBytes(text.substr(0, slash));
    if (!bytes) return std::nullopt;
    range.bytes = *bytes;
    const bool v4 = IsMappedV4(*bytes);
    // A plain address is a range of one: all 128 bits must match.
    range.prefix = 128;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        int prefix = -1;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
            prefix < 0 || prefix > (v4 ? 32 : 128)) {
            return std::nullopt;
        }
        // An IPv4 prefix counts from the start of the mapped form, after its 96 fixed bits, so /8
        // becomes 104 and /32 becomes 128.
        range.prefix = v4 ? prefix + 96 : prefix;
    }
    return range;
}

std::optional<std::string> CanonicalAddress(std::string_view text)
{
    // Read as a hop, so quotes, brackets and a port are accepted and dropped.
    const auto bytes = HopAddress(text);
    if (!bytes) return std::nullopt;
    return Written(*bytes);
}

bool IsTrustedPeer(const std::string& peer, const std::vector<AddressRange>& trusted)
{
    if (peer.empty()) return true;
    const auto bytes = AddressBytes(peer);
    if (!bytes) return false;
    for (const AddressRange& range : trusted) {
        if (InRange(*bytes, range)) return true;
    }
    return false;
}

std::string ClientAddress(const std::string& peer, const ForwardedHeaders& headers,
                          const std::vector<AddressRange>& trusted)
{
    auto isTrusted = [&](const std::array<uint8_t, 16>& address) {
        for (const AddressRange& range : trusted) {
            if (InRange(address, range)) return true;
        }
        return false;
    };
    // The Unix socket: the proxy on this machine, trusted, with no address of its own.
    std::string client = peer.empty() ? "unix" : peer;
    if (!peer.empty()) {
        const auto peerBytes = AddressBytes(peer);
        // A sender outside the trusted ranges is its own client: the headers are not read, and its
        // address is returned just as it was passed in.
        if (!peerBytes || !isTrusted(*peerBytes)) return peer;
        client = Written(*peerBytes);
    }
    const std::vector<std::string_view> hops = !headers.forwarded.empty()
                                                   ? ForwardedHops(headers.forwarded)
                                                   : Split(headers.xForwardedFor, ',');
    if (headers.forwarded.empty() && Trim(headers.xForwardedFor).empty()) return client;
    // The test comes before the decrement, so i runs from the last hop down to 0 without wrapping
    // below zero. For hops "A, B, P" with only P trusted, P is passed, B is returned and A is
    // never read.
    for (size_t i = hops.size(); i-- > 0;) {
        const auto hop = HopAddress(hops[i]);
        if (!hop) return client;  // the proxy that passed on a word that is no address
        client = Written(*hop);
        if (!isTrusted(*hop)) return client;
    }
    // Every hop was a trusted proxy, so the leftmost one is the answer.
    return client;
}

}  // namespace scores
