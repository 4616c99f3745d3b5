// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// XXH3-64, to the bit as xxHash computes it; for an input longer than 240 bytes (every
// picture) with the adds inside each 1 KiB block in another order. XXH3 adds two things of each
// 64-byte stripe into its accumulators, the stripe's data with its lanes swapped and a
// product of the data and the secret, and mixes them only at the block's end; the adds
// wrap modulo 2^64, so their order does not change the value. xxHash's own loop adds both
// into the same register, stripe after stripe, each add waiting on the last, and swaps
// every stripe; here the products and the data go into sums of their own, even and odd
// stripes apart, and the data's sum is swapped once a block: a fifth less time for the
// picture with AVX-512 (bench/README.md).
//
// Included by the files built for a vector unit, after <xxhash.h> with XXH_INLINE_ALL;
// `Lanes` is that unit's handful of steps on 64-bit lanes: Load, Zero, Add, Xor,
// ShiftRight<n> and ShiftLeft<n>, MulLow (the low 32 bits of each lane times the other's),
// Splat32 (a 32-bit value in every half lane) and Swap (the lanes of each pair swapped).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace picture_hash {

// Each lane's low half times its high half, of the data mixed with the key.
template <class Lanes>
typename Lanes::Vector Product(typename Lanes::Vector data, typename Lanes::Vector key)
{
    const typename Lanes::Vector mixed = Lanes::Xor(data, key);
    return Lanes::MulLow(mixed, Lanes::template ShiftRight<32>(mixed));
}

// A stripe's part of its accumulators: the data with its lanes swapped, plus the product.
template <class Lanes>
typename Lanes::Vector Part(typename Lanes::Vector data, typename Lanes::Vector key)
{
    return Lanes::Add(Product<Lanes>(data, key), Lanes::Swap(data));
}

// The block's end: acc ^= acc >> 47, ^= key, *= PRIME32_1 (64 by 32 bits, in halves).
template <class Lanes>
typename Lanes::Vector Scramble(typename Lanes::Vector acc, typename Lanes::Vector key)
{
    using Vector = typename Lanes::Vector;
    const Vector prime = Lanes::Splat32(XXH_PRIME32_1);
    const Vector mixed = Lanes::Xor(Lanes::Xor(acc, Lanes::template ShiftRight<47>(acc)), key);
    const Vector high = Lanes::MulLow(Lanes::template ShiftRight<32>(mixed), prime);
    return Lanes::Add(Lanes::MulLow(mixed, prime), Lanes::template ShiftLeft<32>(high));
}

// XXH3-64 of `size` bytes: xxHash's own for 240 bytes or fewer (no block to reorder),
// else the loop below.
template <class Lanes>
uint64_t Hash(const void* bytes, size_t size)
{
    if (size <= XXH3_MIDSIZE_MAX) return XXH3_64bits(bytes, size);
    using Vector = typename Lanes::Vector;
    constexpr size_t kWidth = sizeof(Vector);
    constexpr size_t kParts = XXH_STRIPE_LEN / kWidth;  // vectors a stripe
    constexpr size_t kSecretSize = sizeof XXH3_kSecret;
    constexpr size_t kStripes = (kSecretSize - XXH_STRIPE_LEN) / XXH_SECRET_CONSUME_RATE;
    constexpr size_t kBlock = XXH_STRIPE_LEN * kStripes;
    static_assert(kStripes % 2 == 0 && XXH_STRIPE_LEN % kWidth == 0);

    const auto* input = static_cast<const uint8_t*>(bytes);
    const uint8_t* secret = XXH3_kSecret;
    const size_t blocks = (size - 1) / kBlock;

    alignas(64) uint64_t start[XXH_ACC_NB] = XXH3_INIT_ACC;
    Vector acc[kParts], keys[kStripes][kParts], scrambleKey[kParts];
    for (size_t v = 0; v < kParts; ++v) {
        acc[v] = Lanes::Load(reinterpret_cast<const uint8_t*>(start) + v * kWidth);
        scrambleKey[v] = Lanes::Load(secret + kSecretSize - XXH_STRIPE_LEN + v * kWidth);
        for (size_t s = 0; s < kStripes; ++s)
            keys[s][v] = Lanes::Load(secret + s * XXH_SECRET_CONSUME_RATE + v * kWidth);
    }

    for (size_t n = 0; n < blocks; ++n) {
        const uint8_t* block = input + n * kBlock;
        for (size_t v = 0; v < kParts; ++v) {
            const uint8_t* at = block + v * kWidth;
            Vector evenProducts = Lanes::Zero(), oddProducts = Lanes::Zero();
            Vector evenData = Lanes::Zero(), oddData = Lanes::Zero();
            for (size_t s = 0; s < kStripes; s += 2) {
                const Vector even = Lanes::Load(at);
                const Vector odd = Lanes::Load(at + XXH_STRIPE_LEN);
                evenProducts = Lanes::Add(evenProducts, Product<Lanes>(even, keys[s][v]));
                evenData = Lanes::Add(evenData, even);
                oddProducts = Lanes::Add(oddProducts, Product<Lanes>(odd, keys[s + 1][v]));
                oddData = Lanes::Add(oddData, odd);
                at += 2 * XXH_STRIPE_LEN;
            }
            const Vector sum = Lanes::Add(Lanes::Add(evenProducts, oddProducts),
                                          Lanes::Swap(Lanes::Add(evenData, oddData)));
            acc[v] = Scramble<Lanes>(Lanes::Add(acc[v], sum), scrambleKey[v]);
        }
    }

    // The stripes of the last, partial block, then the input's last 64 bytes with a key
    // of their own; then the accumulators merged as xxHash does.
    const size_t lastStripes = ((size - 1) - kBlock * blocks) / XXH_STRIPE_LEN;
    const uint8_t* last = input + blocks * kBlock;
    for (size_t v = 0; v < kParts; ++v) {
        for (size_t s = 0; s < lastStripes; ++s) {
            const Vector stripe = Lanes::Load(last + s * XXH_STRIPE_LEN + v * kWidth);
            acc[v] = Lanes::Add(acc[v], Part<Lanes>(stripe, keys[s][v]));
        }
        const Vector key = Lanes::Load(secret + kSecretSize - XXH_STRIPE_LEN -
                                       XXH_SECRET_LASTACC_START + v * kWidth);
        const Vector stripe = Lanes::Load(input + size - XXH_STRIPE_LEN + v * kWidth);
        acc[v] = Lanes::Add(acc[v], Part<Lanes>(stripe, key));
    }
    alignas(64) uint64_t merged[XXH_ACC_NB];
    for (size_t v = 0; v < kParts; ++v) std::memcpy(merged + v * kWidth / 8, &acc[v], kWidth);
    return XXH3_mergeAccs(merged, secret + XXH_SECRET_MERGEACCS_START,
                          static_cast<uint64_t>(size) * XXH_PRIME64_1);
}

}  // namespace picture_hash
