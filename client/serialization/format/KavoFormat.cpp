#include "client/serialization/format/KavoFormat.h"

#include <cmath>

#include "client/serialization/shared/Exceptions.h"
#include "platform/text/Utf.h"

namespace Kavo::Serialization::Format {
namespace {

using Shared::ArgumentException;
using Shared::ArgumentOutOfRangeException;

constexpr std::int64_t kMillisPerDay = 86'400'000;
constexpr std::int64_t kTicksPerMilli = 10'000;
// 1899-12-30, the OLE epoch, is 25569 days before 1970-01-01.
constexpr std::int64_t kOleEpochMillis = -25'569 * kMillisPerDay;
// OLE dates cover 0100-01-01 .. 9999-12-31, that is days -657434 .. 2958465 from the epoch.
constexpr double kOleMinDays = -657435.0;
constexpr double kOleMaxDays = 2958466.0;
constexpr std::int64_t kFirstOleMillis = -657'434 * kMillisPerDay;
constexpr std::int64_t kEndOleMillis = 2'958'466 * kMillisPerDay;

std::uint32_t Word(std::span<const std::uint8_t> data, std::size_t at) {
    std::uint32_t word;
    std::memcpy(&word, data.data() + at, sizeof word);
    return word;
}

} // namespace

bool IsSignedTag(CompressType tag) {
    return tag == CompressType::SByte || tag == CompressType::Int16 || tag == CompressType::Int32 ||
           tag == CompressType::Int64;
}

bool IsCompressType(std::uint8_t byte) {
    return byte >= static_cast<std::uint8_t>(CompressType::Byte) &&
           byte <= static_cast<std::uint8_t>(CompressType::UInt64);
}

std::optional<TaggedInteger> ReadTagged(std::span<const std::uint8_t> data, std::size_t& position) {
    if (position >= data.size())
        return std::nullopt;
    const std::uint8_t byte = data[position++];
    if (!IsCompressType(byte))
        throw Shared::InvalidOperationException(kInvalidCompressType);
    const auto tag = static_cast<CompressType>(byte);
    const std::size_t width = PayloadWidth(tag);
    if (data.size() - position < width) {
        position = data.size();
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits |= static_cast<std::uint64_t>(data[position + i]) << (8 * i);
    position += width;
    if (IsSignedTag(tag) && width < 8) {
        const std::uint64_t signBit = 1ULL << (8 * width - 1);
        bits = (bits ^ signBit) - signBit;
    }
    return TaggedInteger{tag, bits};
}

std::size_t WriteDecimal(std::uint8_t* out, const Decimal& value) {
    std::size_t n = WriteRaw(out, value.flags);
    n += WriteRaw(out + n, value.hi);
    n += WriteRaw(out + n, value.lo);
    return n + WriteRaw(out + n, value.mid);
}

std::optional<Decimal> ReadDecimal(std::span<const std::uint8_t> data, std::size_t& position) {
    if (position >= data.size())
        return std::nullopt;
    if (data.size() - position < kDecimalSize) {
        position = data.size();
        return std::nullopt;
    }
    Decimal value{Word(data, position), Word(data, position + 4), Word(data, position + 8), Word(data, position + 12)};
    position += kDecimalSize;
    return value;
}

double ToOADate(DateTime value) {
    const std::int64_t ticks = value.time_since_epoch().count();
    if (ticks < (kFirstOleMillis + kOleEpochMillis) * kTicksPerMilli ||
        ticks >= (kEndOleMillis + kOleEpochMillis) * kTicksPerMilli)
        throw ArgumentOutOfRangeException("value", kNotALegalOleDate);
    // Whole milliseconds from the OLE epoch, cut toward zero.
    std::int64_t millis = (ticks - kOleEpochMillis * kTicksPerMilli) / kTicksPerMilli;
    // Before the epoch the whole days count back while the time of day still counts forward: 1899-12-29 06:00 is
    // -1.25, not -0.75.
    if (millis < 0) {
        const std::int64_t timeOfDay = millis % kMillisPerDay;
        if (timeOfDay != 0)
            millis -= (kMillisPerDay + timeOfDay) * 2;
    }
    return static_cast<double>(millis) / static_cast<double>(kMillisPerDay);
}

DateTime FromOADate(double oaDate) {
    if (!(oaDate > kOleMinDays && oaDate < kOleMaxDays))
        throw ArgumentException(kNotALegalOleDate);
    std::int64_t millis =
        static_cast<std::int64_t>(oaDate * static_cast<double>(kMillisPerDay) + (oaDate >= 0 ? 0.5 : -0.5));
    if (millis < 0)
        millis -= (millis % kMillisPerDay) * 2;
    return DateTime(Ticks((millis + kOleEpochMillis) * kTicksPerMilli));
}

std::size_t WriteDateTime(std::uint8_t* out, DateTime value) {
    return WriteRaw(out, ToOADate(value));
}

std::optional<DateTime> ReadDateTime(std::span<const std::uint8_t> data, std::size_t& position) {
    const std::optional<double> oaDate = ReadRaw<double>(data, position);
    if (!oaDate)
        return std::nullopt;
    return FromOADate(*oaDate);
}

std::size_t StringSize(std::optional<std::u16string_view> value) {
    if (!value)
        return 1;
    const auto bytes = static_cast<std::int64_t>(value->size()) * 2;
    return 1 + 1 + PayloadWidth(SignedTag(bytes)) + static_cast<std::size_t>(bytes);
}

std::size_t WriteString(std::uint8_t* out, std::optional<std::u16string_view> value) {
    if (!value) {
        out[0] = kNull;
        return 1;
    }
    out[0] = kPresent;
    std::size_t n = 1 + WriteTagged(out + 1, static_cast<std::int32_t>(value->size() * 2));
    for (char16_t unit : *value)
        n += WriteRaw(out + n, unit);
    return n;
}

std::optional<std::u16string> ReadString(std::span<const std::uint8_t> data, std::size_t& position) {
    const std::optional<std::uint8_t> presence = ReadRaw<std::uint8_t>(data, position);
    if (presence != kPresent)
        return std::nullopt;
    const std::optional<TaggedInteger> length = ReadTagged(data, position);
    if (!length)
        return std::nullopt;
    const std::int64_t bytes = length->AsSigned();
    if (bytes < 0 || static_cast<std::uint64_t>(bytes) > data.size() - position) {
        position = data.size();
        return std::nullopt;
    }
    std::u16string text = Platform::Utf::Utf16Units(data.subspan(position, static_cast<std::size_t>(bytes)), false);
    position += static_cast<std::size_t>(bytes);
    if (bytes % 2 != 0)
        text.push_back(static_cast<char16_t>(Platform::Utf::kReplacementCharacter));
    return text;
}

} // namespace Kavo::Serialization::Format
