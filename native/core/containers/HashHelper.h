// native/core/containers/HashHelper.h
//
// HashHelper — the sizes and key hashing shared by the native hash map and set and the fast dictionary.
// - Sizes are primes: GetPrime(min) is the first prime of the 72-entry table that reaches `min`, and past the
//   table the first odd number from `min` | 1 that is prime and not 1 more than a multiple of 101.
//   ExpandPrime doubles a size, held to MaxPrimeArrayLength.
// - A key's hash is its own: KeyHash uses the key's GetHashCode() when it has one, the value itself for an
//   integer of up to 32 bits, the two halves XORed for a 64-bit one, and std::hash folded the same way for
//   anything else (the fast dictionary's text keys). GetHash clears the sign bit, so a
//   bucket is GetHash(key) % capacity.
// - ModuloInverse and FastModulo give that remainder exactly, for any 32-bit divisor and dividend, with two
//   multiplications instead of a division: the divisor's inverse is computed once per capacity.
// - Key equality is the key's Equals(const Key&) when it has one, else ==.
// Threads: no state but the constant table.
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace framework::Native::core {

class HashHelper {
public:
    static constexpr std::int32_t MaxPrimeArrayLength = 2146435069;
    // Up to this many used entry slots a lookup scans the slots instead of hashing.
    static constexpr std::int32_t ARRAY_LIMIT = 8;
    static constexpr const char* kNegativePrime = "prime number must greator zero";
    static const std::array<std::int32_t, 72> primes;

    static bool IsPrime(std::int32_t candidate);
    // std::runtime_error(kNegativePrime) for a negative `min`; `min` itself when no number up to 0x7FFFFFFD
    // qualifies.
    static std::int32_t GetPrime(std::int32_t min);
    static std::int32_t ExpandPrime(std::int32_t oldSize);

    template <class TKey> static std::int32_t KeyHash(const TKey& key) {
        if constexpr (requires {
                          { key.GetHashCode() } -> std::convertible_to<std::int32_t>;
                      }) {
            return static_cast<std::int32_t>(key.GetHashCode());
        } else if constexpr (std::is_enum_v<TKey>) {
            return KeyHash(static_cast<std::underlying_type_t<TKey>>(key));
        } else if constexpr (std::is_integral_v<TKey> && sizeof(TKey) <= 4) {
            return static_cast<std::int32_t>(key);
        } else if constexpr (std::is_integral_v<TKey>) {
            const auto bits = static_cast<std::uint64_t>(key);
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
        } else {
            // Keys of managed form (text and the like): the standard hash folded to 32 bits.
            const auto bits = static_cast<std::uint64_t>(std::hash<TKey>{}(key));
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
        }
    }
    // The key's hash with the sign bit cleared.
    template <class TKey> static std::int32_t GetHash(const TKey& key) { return KeyHash(key) & 0x7FFFFFFF; }

    // The inverse of `divisor` (>= 1) for FastModulo: 2^64 / divisor, rounded up (0 for 1, which FastModulo
    // maps to remainder 0 as it should).
    static constexpr std::uint64_t ModuloInverse(std::int32_t divisor) {
        return ~std::uint64_t{0} / static_cast<std::uint32_t>(divisor) + 1;
    }
    // `value` % `divisor` for a non-negative value and a positive divisor, `inverse` being ModuloInverse(divisor).
    static std::int32_t FastModulo(std::int32_t value, std::uint64_t inverse, std::int32_t divisor) {
        const std::uint64_t fraction = inverse * static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(
            (static_cast<unsigned __int128>(fraction) * static_cast<std::uint32_t>(divisor)) >> 64);
    }

    template <class TKey> static bool KeyEquals(const TKey& stored, const TKey& key) {
        if constexpr (requires {
                          { stored.Equals(key) } -> std::convertible_to<bool>;
                      }) {
            return stored.Equals(key);
        } else {
            return stored == key;
        }
    }
};

} // namespace framework::Native::core
