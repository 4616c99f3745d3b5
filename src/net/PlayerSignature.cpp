// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "net/PlayerSignature.h"

#include <sodium.h>

#include <stdexcept>

namespace net {
namespace {

// libsodium must be set up once before use; it is safe to ask again from any thread.
void Ready()
{
    // sodium_init returns 0 the first time, 1 when it was already set up and -1 on failure, so a
    // repeated call is no error.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

std::string Hex(const std::uint8_t* bytes, std::size_t size)
{
    // sodium_bin2hex also writes a closing NUL and needs room for it: a 32-byte digest takes 65
    // characters, and 64 remain once the NUL is popped.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

}  // namespace

std::string SignedMessage(const SignedClaims& claims)
{
    // Field order, the decimal score and the newline after the last field are all part of the
    // signed bytes. A verifier must rebuild them exactly, so a change here makes its check fail
    // unless it changes too.
    return "korvald-score-1\n" + claims.ticket + '\n' + claims.name + '\n' +
           std::to_string(claims.score) + '\n' + claims.version + '\n' + claims.recordingSha256 +
           '\n';
}

std::string Sha256Hex(std::string_view bytes)
{
    Ready();
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    return Hex(digest.data(), digest.size());
}

std::optional<PlayerSeed> NewPlayerSeed()
{
    Ready();
    PlayerSeed seed{};
    randombytes_buf(seed.data(), seed.size());
    return seed;
}

PlayerPublicKey PublicKeyOf(const PlayerSeed& seed)
{
    Ready();
    PlayerPublicKey key{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
    crypto_sign_seed_keypair(key.data(), secret.data(), seed.data());
    // The secret key is needed just for this derivation. sodium_memzero wipes it where a plain
    // memset before the return could be optimised away.
    sodium_memzero(secret.data(), secret.size());
    return key;
}

PlayerSignatureBytes Sign(const PlayerSeed& seed, std::string_view message)
{
    Ready();
    // The public key is not used here, but the call that expands the seed into the 64-byte signing
    // key writes both.
    PlayerPublicKey key{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
    crypto_sign_seed_keypair(key.data(), secret.data(), seed.data());
    PlayerSignatureBytes signature{};
    // The null pointer skips the length output, as an Ed25519 signature is always 64 bytes.
    // Signing is deterministic: the same seed and message give the same signature.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret.data());
    sodium_memzero(secret.data(), secret.size());
    return signature;
}

bool SignatureHolds(const PlayerPublicKey& key, const PlayerSignatureBytes& signature,
                    std::string_view message)
{
    Ready();
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.data()) == 0;
}

std::string Base64Url(const std::uint8_t* bytes, std::size_t size)
{
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length counts a closing NUL: 32 bytes give 44, cut to 43 characters below.
    // Base64 text holds no NUL of its own, so the first one found is the end.
    std::string text(sodium_base64_encoded_len(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
    text.resize(text.find('\0'));
    return text;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> FromBase64Url(std::string_view text)
{
    Ready();
    std::array<std::uint8_t, N> bytes{};
    std::size_t length = 0;
    const char* end = nullptr;
    // Three checks together: decoding must succeed without overrunning N bytes, yield no fewer
    // than N, and stop at the very end of the text. No characters are set to be ignored, so a
    // stray space or line end is refused.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        length != N || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Only the one spelling of these bytes: spare low bits in the last character would
    // let one key be written several ways.
    if (Base64Url(bytes) != text) return std::nullopt;
    return bytes;
}
// The template's body is in this file and the header just declares these two sizes. Using another
// N elsewhere needs its own instantiation here, or linking fails.
template std::optional<std::array<std::uint8_t, 32>> FromBase64Url<32>(std::string_view);
template std::optional<std::array<std::uint8_t, 64>> FromBase64Url<64>(std::string_view);

std::string KeyFingerprint(const PlayerPublicKey& key)
{
    // The hash is taken over the 32 raw key bytes, not over their base64url text.
    return Sha256Hex(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()))
        .substr(0, 10);
}

}  // namespace net
