// client/serialization/format/KavoFormat.h
//
// The bytes of the Kavo binary format, as free functions over a byte buffer; the writer and the reader are built on
// them. A value written by one build must read back in every other, so nothing here may change its bytes.
// - Everything is little-endian, with no header, alignment or padding. A value that may be absent starts with a
//   presence byte (0 null, 1 present).
// - Integers of 32 and 64 bits are tagged: one CompressType byte naming the payload width, then the low bytes of
//   the value. The tag follows the value's type: an unsigned source never takes a signed tag, and a signed source
//   takes a signed tag only for negative values (so 32768..65535 from a signed source take UInt32, not UInt16).
// - Strings are UTF-16 code units after a presence byte and a byte length (tagged, signed rule).
// - Date-times are OLE Automation dates: days since 1899-12-30 00:00 with the time of day as the fraction's
//   magnitude, to the millisecond.
// Writers take a destination with room for what they write (kMax... or the size functions tell how much) and
// return the bytes written. Readers take the data and a position: they advance it past what they read; at or past
// the end they give nothing (std::nullopt) and leave it; a value cut short gives nothing and moves it to the end.
#pragma once
#include <bit>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Kavo::Serialization {

// The tag of a tagged integer: its payload width and whether it sign-extends.
enum class CompressType : std::uint8_t {
    Byte = 10,
    SByte = 11,
    Int16 = 12,
    UInt16 = 13,
    Int32 = 14,
    UInt32 = 15,
    Int64 = 16,
    UInt64 = 17,
};

// How a whole serialized buffer is stored; never written to the bytes.
enum class CompressOption : std::uint8_t {
    Zlib = 0,
    Lz4 = 1,
    NoCompression = 2,
};

// A 128-bit decimal as its four 32-bit words: a 96-bit magnitude (hi, mid, lo) and flags holding the sign (bit 31)
// and the decimal scale (bits 16..23), the value being magnitude / 10^scale.
struct Decimal {
    std::uint32_t flags = 0;
    std::uint32_t hi = 0;
    std::uint32_t lo = 0;
    std::uint32_t mid = 0;

    static constexpr Decimal FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool isNegative,
                                       std::uint8_t scale) {
        return {(isNegative ? 0x80000000u : 0u) | (static_cast<std::uint32_t>(scale) << 16), hi, lo, mid};
    }
    constexpr bool IsNegative() const { return (flags & 0x80000000u) != 0; }
    constexpr std::uint8_t Scale() const { return static_cast<std::uint8_t>(flags >> 16); }
    bool operator==(const Decimal&) const = default;
};

// A calendar date and time without a zone, in 100-nanosecond ticks.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::sys_time<Ticks>;

namespace Format {

inline constexpr const char* kNotSupportLz4 = "not support lz4 yet";
inline constexpr const char* kInvalidCompressType = "invalid compress type";
inline constexpr const char* kNotALegalOleDate = "Not a legal OleAut date.";

inline constexpr std::uint8_t kNull = 0;
inline constexpr std::uint8_t kPresent = 1;
// A tag and the widest payload.
inline constexpr std::size_t kMaxTaggedSize = 9;
inline constexpr std::size_t kDecimalSize = 16;

// --- Tagged integers ---

// The tag a value of a signed or an unsigned type takes. Inline, with the payload's width and the store: the
// writer runs them for every integer it writes.
inline CompressType SignedTag(std::int64_t value) {
    if (value >= 0) {
        if (value < 256)
            return CompressType::Byte;
        if (value < 32768)
            return CompressType::UInt16;
        if (value < 2147483648LL)
            return CompressType::UInt32;
        return CompressType::UInt64;
    }
    if (value >= -128)
        return CompressType::SByte;
    if (value >= -32768)
        return CompressType::Int16;
    if (value >= -2147483648LL)
        return CompressType::Int32;
    return CompressType::Int64;
}
inline CompressType UnsignedTag(std::uint64_t value) {
    if (value <= 255)
        return CompressType::Byte;
    if (value <= 65535)
        return CompressType::UInt16;
    if (value <= 4294967295ULL)
        return CompressType::UInt32;
    return CompressType::UInt64;
}
template <std::integral T> CompressType TagFor(T value) {
    if constexpr (std::is_signed_v<T>)
        return SignedTag(value);
    else
        return UnsignedTag(value);
}
// Payload bytes after the tag: 1, 2, 4 or 8 (0 for a byte that is not a tag).
inline std::size_t PayloadWidth(CompressType tag) {
    // The tags go in pairs of one width each, from Byte and SByte (1) to Int64 and UInt64 (8).
    const unsigned index = static_cast<unsigned>(tag) - static_cast<unsigned>(CompressType::Byte);
    return index < 8 ? std::size_t{1} << (index / 2) : 0;
}
// Whether the payload sign-extends (SByte, Int16, Int32, Int64).
bool IsSignedTag(CompressType tag);
// Whether `byte` is a tag at all (10..17).
bool IsCompressType(std::uint8_t byte);

inline std::size_t WriteTagged(std::uint8_t* out, CompressType tag, std::uint64_t bits) {
    out[0] = static_cast<std::uint8_t>(tag);
    const std::size_t width = PayloadWidth(tag);
    for (std::size_t i = 0; i < width; ++i)
        out[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return 1 + width;
}
template <std::integral T> std::size_t WriteTagged(std::uint8_t* out, T value) {
    return WriteTagged(out, TagFor(value), static_cast<std::uint64_t>(value));
}

// A tagged integer as read: `bits` is the payload widened to 64 bits, sign-extended for a signed tag.
struct TaggedInteger {
    CompressType tag;
    std::uint64_t bits;
    std::int64_t AsSigned() const { return static_cast<std::int64_t>(bits); }
    std::uint64_t AsUnsigned() const { return bits; }
};
// A byte that is not a tag raises Kavo::Shared::InvalidOperationException(kInvalidCompressType), the position left
// just past it.
std::optional<TaggedInteger> ReadTagged(std::span<const std::uint8_t> data, std::size_t& position);

// --- Raw scalars: bool (1 byte, 1 or 0), 8- and 16-bit integers, char16_t, float, double ---

template <class T>
concept RawScalar = std::is_arithmetic_v<T>;

template <RawScalar T> std::size_t WriteRaw(std::uint8_t* out, T value) {
    if constexpr (std::is_same_v<T, bool>) {
        *out = value ? 1 : 0;
    } else {
        static_assert(std::endian::native == std::endian::little, "the format is little-endian");
        std::memcpy(out, &value, sizeof(T));
    }
    return sizeof(T);
}
template <RawScalar T> std::optional<T> ReadRaw(std::span<const std::uint8_t> data, std::size_t& position) {
    if (position >= data.size())
        return std::nullopt;
    if (data.size() - position < sizeof(T)) {
        position = data.size();
        return std::nullopt;
    }
    T value;
    if constexpr (std::is_same_v<T, bool>) {
        value = data[position] != 0;
    } else {
        std::memcpy(&value, data.data() + position, sizeof(T));
    }
    position += sizeof(T);
    return value;
}

// --- Enums: the underlying integer, raw for 8 and 16 bits, tagged for 32 and 64 ---

template <class E>
requires std::is_enum_v<E> std::size_t WriteEnum(std::uint8_t* out, E value) {
    using U = std::underlying_type_t<E>;
    if constexpr (sizeof(U) <= 2)
        return WriteRaw<U>(out, static_cast<U>(value));
    else
        return WriteTagged<U>(out, static_cast<U>(value));
}

// --- Decimal and date-time ---

// flags, hi, lo, mid.
std::size_t WriteDecimal(std::uint8_t* out, const Decimal& value);
std::optional<Decimal> ReadDecimal(std::span<const std::uint8_t> data, std::size_t& position);

// The OLE Automation date of `value`; dates before 0100-01-01 or after 9999-12-31 raise
// Kavo::Shared::ArgumentOutOfRangeException("value", kNotALegalOleDate).
double ToOADate(DateTime value);
// The date-time of an OLE Automation date, to the millisecond; a value outside the OLE range (NaN included) raises
// Kavo::Shared::ArgumentException(kNotALegalOleDate).
DateTime FromOADate(double oaDate);
std::size_t WriteDateTime(std::uint8_t* out, DateTime value);
std::optional<DateTime> ReadDateTime(std::span<const std::uint8_t> data, std::size_t& position);

// --- Strings ---

// Bytes that WriteString takes: 1 for null, else presence, length tag and two bytes per code unit.
std::size_t StringSize(std::optional<std::u16string_view> value);
std::size_t WriteString(std::uint8_t* out, std::optional<std::u16string_view> value);
// A presence byte other than 1 is a null string (std::nullopt, nothing more read). A present string's code units,
// an odd last byte read as U+FFFD. A length that is negative or runs past the data gives nothing.
std::optional<std::u16string> ReadString(std::span<const std::uint8_t> data, std::size_t& position);

// --- The non-compressible-root rule ---

// Roots of these types are always stored uncompressed, whatever option the caller gave: integers of every width,
// bool, char16_t, float, double, decimal, date-time and every enum.
template <class T>
inline constexpr bool IsNonCompressibleRoot =
    std::is_integral_v<T> || std::is_floating_point_v<T> || std::is_enum_v<T> || std::is_same_v<T, Decimal> ||
    std::is_same_v<T, DateTime>;
template <class T> constexpr CompressOption RootCompressOption(CompressOption requested) {
    return IsNonCompressibleRoot<T> ? CompressOption::NoCompression : requested;
}

} // namespace Format
} // namespace Kavo::Serialization
