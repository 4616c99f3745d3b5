// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A player is an Ed25519 key pair their own game keeps. A finished game is sent with the
// public key and a signature over what it claims; the server checks the signature before
// it plays the game. The message is plain text, so that the browser's WebCrypto and the
// desktop sign the very same bytes:
//
//   korvald-score-1\n<ticket>\n<name>\n<score>\n<version>\n<sha256 of the recording, hex>\n
//
// The key is kept as its 32-byte seed; written as unpadded base64url (43 characters),
// the seed is also the "player code" a player copies from one machine to another.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

using PlayerSeed = std::array<std::uint8_t, 32>;
using PlayerPublicKey = std::array<std::uint8_t, 32>;
using PlayerSignatureBytes = std::array<std::uint8_t, 64>;

// The claims a signature covers, exactly as they are sent.
struct SignedClaims {
    std::string ticket;
    std::string name;
    std::int64_t score = 0;
    std::string version;
    std::string recordingSha256;  // lowercase hex, 64 digits
};

// The bytes that are signed.
std::string SignedMessage(const SignedClaims& claims);

// Lowercase hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// A new seed from the system's random source; nullopt when it cannot give one.
std::optional<PlayerSeed> NewPlayerSeed();
PlayerPublicKey PublicKeyOf(const PlayerSeed& seed);
PlayerSignatureBytes Sign(const PlayerSeed& seed, std::string_view message);
bool SignatureHolds(const PlayerPublicKey& key, const PlayerSignatureBytes& signature,
                    std::string_view message);

// Unpadded base64url, the form keys, signatures and player codes travel in.
std::string Base64Url(const std::uint8_t* bytes, std::size_t size);
template <std::size_t N>
std::string Base64Url(const std::array<std::uint8_t, N>& bytes)
{
    return Base64Url(bytes.data(), N);
}
// Exactly N bytes in unpadded base64url, nothing before or after; nullopt otherwise.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> FromBase64Url(std::string_view text);
extern template std::optional<std::array<std::uint8_t, 32>> FromBase64Url<32>(std::string_view);
extern template std::optional<std::array<std::uint8_t, 64>> FromBase64Url<64>(std::string_view);

// The first 10 hex digits of the SHA-256 of the public key: the name of a player who
// gives none is "Player-" and these.
std::string KeyFingerprint(const PlayerPublicKey& key);

}  // namespace net
