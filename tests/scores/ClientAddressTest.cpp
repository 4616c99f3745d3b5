// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Behind a proxy the client is the first hop, read from the right, that no trusted proxy
// is; a client's own X-Forwarded-For never changes who it is.
#include <gtest/gtest.h>

#include "scores/ClientAddress.h"

namespace {

// Checks whom scores::ClientAddress names as the client, given the socket's peer, the
// X-Forwarded-For and Forwarded values and the proxies to believe. Ranges builds that list through
// scores::ParseAddressRange; a text that does not parse fails the test and is left out, while the
// rest still go in. The first test runs a table of cases against one list, and the second checks
// which texts parse and where a prefix ends.
std::vector<scores::AddressRange> Ranges(std::initializer_list<const char*> texts)
{
    std::vector<scores::AddressRange> ranges;
    for (const char* text : texts) {
        const auto range = scores::ParseAddressRange(text);
        EXPECT_TRUE(range) << text;
        if (range) ranges.push_back(*range);
    }
    return ranges;
}

TEST(ClientAddress, IsTheFirstHopNoTrustedProxyIs)
{
    const auto trusted = Ranges({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
    struct Case {
        const char* peer;
        const char* xForwardedFor;
        const char* forwarded;
        const char* client;
        const char* why;
    };
    for (const Case& c : {
             Case{"198.51.100.9", "203.0.113.7", "", "198.51.100.9", "nobody trusts a client"},
             Case{"127.0.0.1", "", "", "127.0.0.1", "a proxy that forwards for nobody"},
             Case{"127.0.0.1", "203.0.113.7", "", "203.0.113.7", "the proxy's word"},
             Case{"127.0.0.1", "1.1.1.1, 203.0.113.7", "", "203.0.113.7",
                  "what the client wrote itself stays to the left"},
             Case{"127.0.0.1", "198.51.100.2, 10.1.2.3", "", "198.51.100.2", "two proxies"},
             Case{"127.0.0.1", "10.9.9.9, 10.1.2.3", "", "10.9.9.9", "every hop trusted"},
             Case{"127.0.0.1", "garbage", "", "127.0.0.1", "no address: the proxy itself"},
             Case{"127.0.0.1", "198.51.100.2, nonsense, 10.1.2.3", "", "10.1.2.3",
                  "stops at the proxy that passed on nonsense"},
             Case{"127.0.0.1", "203.0.113.7:4711", "", "203.0.113.7", "a port"},
             Case{"127.0.0.1", "", "for=192.0.2.60;proto=http;by=203.0.113.43", "192.0.2.60",
                  "Forwarded"},
             Case{"127.0.0.1", "", "For=\"[2001:db8:cafe::17]:4711\"", "2001:db8:cafe::17",
                  "Forwarded, IPv6 in quotes with a port"},
             Case{"127.0.0.1", "", "for=unknown", "127.0.0.1", "an unknown hop"},
             Case{"127.0.0.1", "203.0.113.7", "for=192.0.2.60", "192.0.2.60", "Forwarded wins"},
             Case{"", "203.0.113.7", "", "203.0.113.7", "the Unix socket is a proxy's"},
             Case{"", "", "", "unix", "the Unix socket without a header"},
             Case{"::ffff:127.0.0.1", "203.0.113.7", "", "203.0.113.7",
                  "an IPv4 peer on an IPv6 socket"},
             Case{"fd12::1", "2001:DB8::0:1", "", "2001:db8::1", "IPv6, written one way"},
         }) {
        EXPECT_EQ(scores::ClientAddress(c.peer, {c.xForwardedFor, c.forwarded}, trusted), c.client)
            << c.why;
    }
}

TEST(ClientAddress, RangesAreAddressesOrPrefixes)
{
    for (const char* good : {"127.0.0.1", "10.0.0.0/8", "0.0.0.0/0", "::1", "fd00::/8", "::/0"}) {
        EXPECT_TRUE(scores::ParseAddressRange(good)) << good;
    }
    // 33 and 129 are one past the longest IPv4 and IPv6 prefixes. A name, a missing or trailing
    // part of the prefix and brackets must fail too, rather than be read as some other range.
    for (const char* bad : {"", "localhost", "10.0.0.0/33", "10.0.0.0/", "::1/129", "1.2.3",
                            "10.0.0.0/8x", "[::1]"}) {
        EXPECT_FALSE(scores::ParseAddressRange(bad)) << bad;
    }
    const auto trusted = Ranges({"10.0.0.0/8"});
    EXPECT_EQ(scores::ClientAddress("11.0.0.1", {"203.0.113.7", ""}, trusted), "11.0.0.1");
    EXPECT_EQ(scores::ClientAddress("10.255.0.1", {"203.0.113.7", ""}, trusted), "203.0.113.7");
}

}  // namespace
