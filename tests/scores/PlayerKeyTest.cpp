// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A player's key: the signature is Ed25519's to the bit, covers every claim, and the key
// file is made once, readable by its owner alone, and never replaced by anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "net/PlayerKeyFile.h"
#include "net/PlayerSignature.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

// Checks Ed25519 signing and SHA-256 against published values, then the exact text that gets
// signed, the base64url spelling of keys, and the file that keeps a player's seed. The seed is the
// secret half: PublicKeyOf derives the public key from it and Sign signs with it, while
// SignatureHolds needs only the public key. The PlayerKeyFile tests work on one path in a
// directory of their own, where LoadOrCreatePlayerKey makes a key if nothing is there and
// otherwise only reads.
template <size_t N>
std::array<uint8_t, N> FromHex(const std::string& hex)
{
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) bytes[i] = std::stoi(hex.substr(2 * i, 2), nullptr, 16);
    return bytes;
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before the next load reads it. Binary mode keeps a line end as the test spelled it.
    std::ofstream(path, std::ios::binary) << text;
}

// The first test vector of Ed25519's own definition (RFC 8032, 7.1): the empty message.
TEST(PlayerSignature, IsEd25519ToTheBit)
{
    const auto seed =
        FromHex<32>("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const auto key =
        FromHex<32>("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const auto signature = FromHex<64>(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e"
        "39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_EQ(net::PublicKeyOf(seed), key);
    EXPECT_EQ(net::Sign(seed, ""), signature);
    EXPECT_TRUE(net::SignatureHolds(key, signature, ""));
    EXPECT_EQ(net::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PlayerSignature, CoversEveryClaimAndNoOtherKey)
{
    // The recording is signed through its hash, so the message stays short however long the game
    // was.
    const net::SignedClaims claims{"0123456789abcdef0123456789abcdef", "Bob", 4400, "v7",
                                   net::Sha256Hex("seed 1\n")};
    // The message is spelled out byte for byte because signer and checker must build the same one;
    // a change in order or line ends makes every signature over the old form fail.
    EXPECT_EQ(net::SignedMessage(claims),
              "korvald-score-1\n0123456789abcdef0123456789abcdef\nBob\n"
              "4400\nv7\n" +
                  claims.recordingSha256 + "\n");
    const auto seed = *net::NewPlayerSeed();
    const auto key = net::PublicKeyOf(seed);
    const auto signature = net::Sign(seed, net::SignedMessage(claims));
    // The unchanged claims must hold first, or the refusals below would prove nothing.
    ASSERT_TRUE(net::SignatureHolds(key, signature, net::SignedMessage(claims)));

    // Changes a copy of the claims and tells whether the old signature still holds for it, so each
    // line below tests one claim alone.
    auto changed = [&](auto change) {
        net::SignedClaims other = claims;
        change(other);
        return net::SignatureHolds(key, signature, net::SignedMessage(other));
    };
    EXPECT_FALSE(changed([](auto& c) { c.ticket[0] = '1'; }));
    EXPECT_FALSE(changed([](auto& c) { c.name = "Bob2"; }));
    EXPECT_FALSE(changed([](auto& c) { c.score = 4401; }));
    EXPECT_FALSE(changed([](auto& c) { c.version = "v8"; }));
    EXPECT_FALSE(changed([](auto& c) { c.recordingSha256 = net::Sha256Hex("seed 2\n"); }));
    // A field's line break cannot move text from one claim to the next.
    EXPECT_FALSE(changed([](auto& c) {
        // The message would then read Bob, 4400, 0, v7 on lines of their own: one line more than
        // what was signed, so the signature does not fit.
        c.name = "Bob\n4400";
        c.score = 0;
    }));

    const auto otherKey = net::PublicKeyOf(*net::NewPlayerSeed());
    EXPECT_FALSE(net::SignatureHolds(otherKey, signature, net::SignedMessage(claims)));
    auto flipped = signature;
    flipped[10] ^= 1;
    EXPECT_FALSE(net::SignatureHolds(key, flipped, net::SignedMessage(claims)));
}

TEST(PlayerSignature, Base64UrlHasOneSpellingOnly)
{
    const auto seed = *net::NewPlayerSeed();
    const std::string code = net::Base64Url(seed);
    // 32 bytes are 256 bits, and at 6 bits a character that takes 42 full characters and one that
    // carries the last 4 bits, so its 2 lowest bits are spare.
    ASSERT_EQ(code.size(), 43u);
    EXPECT_EQ(net::FromBase64Url<32>(code), seed);
    const std::string zeros(43, 'A');
    struct Case {
        std::string text;
        const char* why;
    };
    // Each text is one that a lenient decoder might accept. The B in the last place sets a spare
    // bit: ignoring it would give one key two spellings, and a comparison of the texts would take
    // them for two keys.
    for (const Case& c : {
             Case{zeros + "=", "padding"},
             Case{zeros.substr(1), "a byte short"},
             Case{zeros + "AA", "bytes over"},
             Case{"+" + zeros.substr(1), "the other alphabet"},
             Case{" " + zeros, "a space before"},
             Case{zeros.substr(0, 42) + "B", "spare bits set"},
             Case{"", "nothing"},
         }) {
        EXPECT_FALSE(net::FromBase64Url<32>(c.text)) << c.why;
    }
    EXPECT_FALSE(net::FromBase64Url<64>(code)) << "a key is no signature";
}

class PlayerKeyFile : public ::testing::Test {
protected:
    GameDir dir_{false};
    fs::path path_ = dir_ / net::kPlayerKeyFileName;
};

TEST_F(PlayerKeyFile, IsMadeOnceForItsOwnerAlone)
{
    const auto made = net::LoadOrCreatePlayerKey(path_);
    ASSERT_TRUE(made.seed) << made.error;
    EXPECT_TRUE(made.created);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // The mask drops the file type and leaves the permission bits; 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(path_).find(net::Base64Url(*made.seed)), std::string::npos);

    const auto again = net::LoadOrCreatePlayerKey(path_);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.seed, made.seed);
    // The code alone, pasted with a Windows line end, is the same player.
    WriteText(path_, net::Base64Url(*made.seed) + "\r\n");
    EXPECT_EQ(net::LoadOrCreatePlayerKey(path_).seed, made.seed);
}

TEST_F(PlayerKeyFile, WhatHoldsNoKeyIsLeftAsItIs)
{
    const std::string code = net::Base64Url(*net::NewPlayerSeed());
    // No code, two codes, no text at all and a comment alone: none of them names one key. The load
    // must fail with the path in its message and must not write a new key over what is there.
    for (const std::string& text : {std::string("not a key\n"), code + "\n" + code + "\n",
                                    std::string(""), std::string("# only a comment\n")}) {
        WriteText(path_, text);
        const auto load = net::LoadOrCreatePlayerKey(path_);
        EXPECT_FALSE(load.seed) << text;
        EXPECT_NE(load.error.find(path_.string()), std::string::npos) << load.error;
        EXPECT_EQ(ReadFile(path_), text);
    }
    // A directory in the file's place is an error too, and it stays.
    fs::remove(path_);
    fs::create_directory(path_);
    EXPECT_FALSE(net::LoadOrCreatePlayerKey(path_).seed);
    EXPECT_TRUE(fs::is_directory(path_));
}

// Killed at any moment of its first save, a game leaves no key or a whole one.
TEST_F(PlayerKeyFile, AKillDuringTheFirstSaveLeavesNoKeyOrAWholeOne)
{
    // The fixed seed gives the same waits in each run, though the moment the child has reached
    // still depends on the system.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        fs::remove(path_);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            net::LoadOrCreatePlayerKey(path_);
            // _exit ends the child here, so it does not run on into the parent's loop or write out
            // output buffers copied by fork.
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the path is looked at; otherwise it could
        // still be writing during the checks.
        waitpid(child, nullptr, 0);
        // No file at all is an allowed end, as the kill may come before the key is in place.
        if (!fs::exists(path_)) continue;
        const auto load = net::LoadOrCreatePlayerKey(path_);
        EXPECT_TRUE(load.seed) << "round " << round << ": " << load.error;
        EXPECT_FALSE(load.created);
        EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

}  // namespace
