// platform/bundles/Hash128.h
//
// Hash128 — a bundle's 128-bit content hash and its one text form: 32 lower-case hexadecimal digits, first byte
// first. Parse reads that form (either case of digit); any other text, the empty text included, is the
// all-zero hash. Header-only: the build side writes the text form, the engine and the catalogues read it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/HexDigits.h"

namespace Platform {

struct Hash128 {
    std::array<std::uint8_t, 16> bytes{};

    bool IsValid() const {
        for (auto b : bytes)
            if (b != 0)
                return true;
        return false;
    }
    std::string ToString() const {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(32);
        for (auto b : bytes) {
            text.push_back(kDigits[b >> 4]);
            text.push_back(kDigits[b & 0xF]);
        }
        return text;
    }
    static Hash128 Parse(std::string_view text) {
        Hash128 hash;
        if (text.size() != 32)
            return hash;
        for (std::size_t i = 0; i < 32; ++i) {
            const int v = HexDigitValue(text[i]);
            if (v < 0)
                return Hash128{};
            hash.bytes[i / 2] = static_cast<std::uint8_t>(hash.bytes[i / 2] | (v << (i % 2 == 0 ? 4 : 0)));
        }
        return hash;
    }
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

} // namespace Platform
