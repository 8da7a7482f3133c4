/*
 * Decodes primitive values from the reader's own copy of the input. Init decompresses or accepts
 * the bytes and Fill copies them into a pooled buffer; from then on the read methods share one
 * cursor, m_position, which moves toward m_length. A string or byte length that cannot fit sends
 * the cursor to the end, so later reads meet the end of data instead of misaligned bytes. ReadInto
 * and ReadCollection pass this same reader to Deserializer, so nested values carry on from the
 * current position. Init has to run before reading starts.
 */
#include "client/serialization/codec/Reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/detail/CodecSupport.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "client/serialization/shared/Utf16.h"
#include "platform/io/IOException.h"
#include "platform/text/Utf.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAVO_READER_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call
// inside the #elif condition.
#define KAVO_READER_POISONS 1
#endif
#endif
#ifdef KAVO_READER_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace Kavo::Serialization {
namespace {

// Narrows `units` UTF-16LE units at `bytes` to `out` while all are ASCII; false at the first that is not. Four
// units a word at a time: a 64-bit load, one mask test, three shifts.
bool NarrowAscii(const std::uint8_t* bytes, std::size_t units, char* out) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= units; i += 4) {
            std::uint64_t word;
            std::memcpy(&word, bytes + 2 * i, sizeof word);
            // In each unit the mask covers the high byte and bit 7, so one test finds a unit of
            // 0x80 or more among the four.
            if ((word & 0xFF80FF80FF80FF80ULL) != 0)
                return false;
            // The units of "ABCD" load as 0x0044004300420041; this line makes 0x0000444300004241,
            // and the next puts 0x44434241 in the low half, stored as the bytes 41 42 43 44.
            word = (word | (word >> 8)) & 0x0000FFFF0000FFFFULL;
            word = word | (word >> 16);
            const auto four = static_cast<std::uint32_t>(word);
            std::memcpy(out + i, &four, sizeof four);
        }
    }
    // Takes the last zero to three units, or all of them on a big-endian host.
    for (; i < units; ++i) {
        if (bytes[2 * i] >= 0x80 || bytes[2 * i + 1] != 0)
            return false;
        out[i] = static_cast<char>(bytes[2 * i]);
    }
    return true;
}

} // namespace

void Reader::Init(std::span<const std::uint8_t> data, std::int32_t outputLength, CompressOption compressOption) {
    switch (compressOption) {
    case CompressOption::Zlib: {
        if (data.empty()) {
            // Empty input bypasses the decompressor and gives a reader already at its end.
            Fill(nullptr, 0, compressOption);
            return;
        }
        std::int32_t length = 0;
        Shared::IO::UnmanagedBlock block = Shared::Mgr::CompressMgr::Decompress(data, length);
        // The length comes from the decompressor, not from outputLength; block has to live until
        // Fill has copied it.
        Fill(block.get(), length, compressOption);
        return;
    }
    case CompressOption::NoCompression:
        if (outputLength < 0 || static_cast<std::size_t>(outputLength) > data.size())
            throw Shared::ArgumentOutOfRangeException("outputLength");
        Fill(data.data(), outputLength, compressOption);
        return;
    case CompressOption::Lz4:
        throw Platform::NotSupportedException(Format::kNotSupportLz4);
    }
}

Reader::~Reader() {
    // Poison must be lifted before the buffer is released, or its next user would trip over it.
    Guard(false);
}

// Under AddressSanitizer the pooled buffer's bytes past the valid data are poisoned, so that a read beyond
// Length() (which the buffer's spare capacity would otherwise hide) is reported.
void Reader::Guard([[maybe_unused]] bool poison) {
#ifdef KAVO_READER_POISONS
    if (!m_buffer)
        return;
    std::uint8_t* begin = m_buffer->Data();
    const auto capacity = static_cast<std::size_t>(m_buffer->TotalLength());
    ASAN_UNPOISON_MEMORY_REGION(begin, capacity);
    if (poison)
        ASAN_POISON_MEMORY_REGION(begin + m_length, capacity - static_cast<std::size_t>(m_length));
#endif
}

void Reader::Fill(const std::uint8_t* data, std::int32_t length, CompressOption option) {
    // Lifts the poison of the previous fill, since the copy below may write past the old m_length.
    Guard(false);
    if (!m_buffer)
        m_buffer = detail::TakeByteBuffer(BufferBlockSize);
    if (length > 0)
        m_buffer->CopyFrom(data, 0, 0, length);
    m_data = m_buffer->Data();
    m_position = 0;
    m_length = length;
    m_option = option;
    // Poisoning starts at m_length, so the new length has to be set before this call.
    Guard(true);
}

Decimal Reader::ReadDecimal() {
    if (EndOfReader())
        return {};
    std::size_t position = static_cast<std::size_t>(m_position);
    const std::optional<Decimal> value = Format::ReadDecimal(Span(), position);
    // Written back even when no value came out, so the bytes Format consumed stay consumed.
    m_position = static_cast<std::int32_t>(position);
    return value.value_or(Decimal{});
}

DateTime Reader::ReadDateTime() {
    if (EndOfReader())
        return {};
    std::size_t position = static_cast<std::size_t>(m_position);
    const std::optional<DateTime> value = Format::ReadDateTime(Span(), position);
    m_position = static_cast<std::int32_t>(position);
    return value.value_or(DateTime{});
}

CompressType Reader::GetCompressType() {
    // Makes no end check itself, so at least one byte must remain.
    return static_cast<CompressType>(Data()[m_position++]);
}

std::uint64_t Reader::DecompressAndReadNumber() {
    return ReadTagged(8);
}

void Reader::ThrowAfterTag(const char* message) {
    ++m_position;
    throw Shared::InvalidOperationException(message);
}

std::uint64_t Reader::DecompressAndReadEnum(Type enumType) {
    if (EndOfReader())
        return 0;
    switch (enumType->GetTypeCode()) {
    case TypeCode::SByte:
        // Signed values are sign-extended to 64 bits: -2 becomes 0xFFFFFFFFFFFFFFFE.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(ReadSByte()));
    case TypeCode::Byte:
        return ReadByte();
    case TypeCode::Int16:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(ReadInt16()));
    case TypeCode::UInt16:
        return ReadUInt16();
    case TypeCode::Int32:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(DecompressAndReadNumber<std::int32_t>()));
    case TypeCode::UInt32:
        return DecompressAndReadNumber<std::uint32_t>();
    case TypeCode::Int64:
    case TypeCode::UInt64:
        return ReadTagged(8);
    default:
        return 0;
    }
}

std::optional<std::vector<std::uint8_t>> Reader::ReadBytes(std::int32_t len) {
    if (EndOfReader())
        return std::nullopt;
    // Comparing len with what remains avoids the overflow that adding it to m_position could
    // cause. A len of 0 before the end gives an empty vector, not null.
    if (len < 0 || len > Remaining()) {
        SkipToEnd();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(Data() + m_position, Data() + m_position + len);
    m_position += len;
    return bytes;
}

void Reader::ReadToBuffer(void* ptr, std::int32_t len) {
    if (len <= 0)
        return;
    // With len 8 and 3 bytes left, 3 are copied, 5 are zeroed and the reader ends, so the caller's
    // memory is filled in full.
    const std::int32_t available = std::min(len, std::max(Remaining(), 0));
    if (available > 0)
        std::memcpy(ptr, Data() + m_position, static_cast<std::size_t>(available));
    if (available < len) {
        std::memset(static_cast<std::uint8_t*>(ptr) + available, 0, static_cast<std::size_t>(len - available));
        SkipToEnd();
        return;
    }
    m_position += len;
}

std::optional<std::string> Reader::ReadString() {
    std::optional<std::string> text(std::in_place);
    if (!ReadString(*text))
        text.reset();
    return text;
}

bool Reader::ReadString(std::string& out) {
    if (EndOfReader())
        return false;
    if (ReadByte() != Format::kPresent)
        return false;
    const std::int32_t length = DecompressAndReadNumber<std::int32_t>();
    if (length == 0) {
        out.clear();
        return true;
    }
    // On this path, as on the null ones above, out keeps its old contents.
    if (length < 0 || length > Remaining()) {
        SkipToEnd();
        return false;
    }
    const std::uint8_t* bytes = m_data + m_position;
    // The stored length counts bytes, so 10 means 5 units. An odd last byte is not decoded, though
    // the cursor still passes it.
    const std::size_t units = static_cast<std::size_t>(length) / 2;
    m_position += length;
    out.resize(units);
    // ASCII needs one UTF-8 byte per unit, which is why out was sized to units. A failure may
    // leave out partly written, so the general conversion starts again from bytes and replaces it.
    if (!NarrowAscii(bytes, units, out.data()))
        out = Shared::Util::ToUtf8(Platform::Utf::Utf16Units({bytes, 2 * units}, false));
    return true;
}

Object Reader::ReadCommonVal(Type type) {
    Object val;
    ReadInto(type, SlotOf(val));
    return val;
}

void Reader::ReadInto(Type type, const Slot& slot) {
    // The empty span goes unused, because a non-null reader makes Deserialize dispatch on it
    // directly.
    Deserializer::Deserialize(type, slot, {}, this, m_option, false);
}

void Reader::ReadCollection(Type type, const Slot& slot) {
    // Skips the wrapper lookup, so a collection's own wrapper can call this without being selected
    // again.
    Deserializer::ReadReflectedCollection(type, slot, *this);
}

} // namespace Kavo::Serialization
