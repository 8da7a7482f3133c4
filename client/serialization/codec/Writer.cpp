#include "client/serialization/codec/Writer.h"

#include <bit>

#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/detail/CodecSupport.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Utf16.h"
#include "platform/io/IOException.h"

namespace Kavo::Serialization {
namespace {

// Two chars per 32 bits to four bytes each (c0, 0, c1, 0 ...): the low half of `word` spread over 64 bits.
std::uint64_t Spread4(std::uint64_t word) {
    word &= 0xFFFFFFFFu;
    word = (word | (word << 16)) & 0x0000FFFF0000FFFFull;
    return (word | (word << 8)) & 0x00FF00FF00FF00FFull;
}

// Widens `size` chars at `in` (at least 4) to UTF-16 code units at `out` as if they were ASCII; answers the
// high bits seen. Whole words, the last one overlapping the one before it where the size is no multiple of the
// word: the overlapped units are stored twice with the same value, so no char is handled one by one.
template <class Word> std::uint64_t WidenWords(const char* in, std::size_t size, std::uint8_t* out) {
    std::uint64_t seen = 0;
    auto step = [&](std::size_t i) {
        Word word;
        std::memcpy(&word, in + i, sizeof word);
        seen |= word;
        const std::uint64_t low = Spread4(word);
        std::memcpy(out + 2 * i, &low, sizeof low);
        if constexpr (sizeof(Word) == 8) {
            const std::uint64_t high = Spread4(static_cast<std::uint64_t>(word) >> 32);
            std::memcpy(out + 2 * i + 8, &high, sizeof high);
        }
    };
    std::size_t i = 0;
    for (; i + sizeof(Word) <= size; i += sizeof(Word))
        step(i);
    if (i < size)
        step(size - sizeof(Word));
    return seen;
}

// Widens `text` to UTF-16 code units at `out` (two bytes per char) as if it were ASCII; answers whether it was,
// the stores being wasted when not. Eight chars per step, with no branch per char.
bool WidenAscii(std::string_view text, std::uint8_t* out) {
    static_assert(std::endian::native == std::endian::little, "the format is little-endian");
    std::uint64_t seen = 0;
    if (text.size() >= 8) {
        seen = WidenWords<std::uint64_t>(text.data(), text.size(), out);
    } else if (text.size() >= 4) {
        seen = WidenWords<std::uint32_t>(text.data(), text.size(), out);
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            seen |= c;
            out[2 * i] = c;
            out[2 * i + 1] = 0;
        }
    }
    return (seen & 0x8080808080808080ull) == 0;
}

} // namespace

void Writer::Init(CompressOption compressOption) {
    if (!m_buffer)
        m_buffer = detail::TakeByteBuffer(BufferBlockSize);
    m_position = 0;
    m_option = compressOption;
}

std::vector<std::uint8_t> Writer::ToBytes() {
    switch (m_option) {
    case CompressOption::Zlib:
        return Shared::Mgr::CompressMgr::Compress(*m_buffer, m_position);
    case CompressOption::Lz4:
        throw Platform::NotSupportedException(Format::kNotSupportLz4);
    case CompressOption::NoCompression:
        return m_buffer->ToArray(0, m_position);
    }
    return {};
}

void Writer::Grow(std::int32_t index) {
    m_buffer->EnsureCapacity(index);
}

void Writer::TaggedAfterGrowing(CompressType tag, std::uint64_t bits) {
    Grow(m_position + static_cast<std::int32_t>(Format::kMaxTaggedSize));
    Tagged(tag, bits);
}

void Writer::Write(DateTime value) {
    Write(Format::ToOADate(value));
}

void Writer::Write(const Decimal& d) {
    m_position += static_cast<std::int32_t>(Format::WriteDecimal(Room(Format::kDecimalSize), d));
}

void Writer::CompressAndWriteEnum(Type type, std::uint64_t val) {
    switch (type->GetTypeCode()) {
    case TypeCode::SByte:
    case TypeCode::Byte:
        Write(static_cast<std::uint8_t>(val));
        break;
    case TypeCode::Int16:
    case TypeCode::UInt16:
        Write(static_cast<std::uint16_t>(val));
        break;
    case TypeCode::Int32:
        CompressAndWrite(static_cast<std::int32_t>(static_cast<std::uint32_t>(val)));
        break;
    case TypeCode::UInt32:
        CompressAndWrite(static_cast<std::uint32_t>(val));
        break;
    case TypeCode::Int64:
        CompressAndWrite(static_cast<std::int64_t>(val));
        break;
    case TypeCode::UInt64:
        CompressAndWrite(val);
        break;
    default:
        break;
    }
}

void Writer::CompressAndWriteEnum(const Object& val) {
    if (val.IsNull() || !val.GetType()->IsEnum())
        return;
    CompressAndWriteEnum(val.GetType(), val.GetType()->EnumToBits(val.Get()));
}

void Writer::Write(std::string_view val) {
    // ASCII text (the common case) is its UTF-16 form byte for byte: presence, the tagged length, then the units,
    // written straight into the buffer behind the header; other text goes through the converter.
    // The header goes first as the presence byte, the tag and all eight payload bytes (room for them is asked
    // for), and the units overwrite what lies past the tag's width.
    const std::int32_t bytes = static_cast<std::int32_t>(val.size()) * 2;
    std::uint8_t* out = Room(1 + Format::kMaxTaggedSize + static_cast<std::size_t>(bytes));
    out[0] = Format::kPresent;
    const std::size_t header = 1 + StoreTagged(out + 1, Format::SignedTag(bytes), static_cast<std::uint64_t>(bytes));
    if (WidenAscii(val, out + header)) {
        m_position += static_cast<std::int32_t>(header) + bytes;
        return;
    }
    const std::u16string units = Shared::Util::ToUtf16(val);
    m_position += static_cast<std::int32_t>(Format::WriteString(Room(Format::StringSize(units)), units));
}

void Writer::Write(const std::optional<std::string>& val) {
    if (!val)
        Write(Format::kNull);
    else
        Write(std::string_view(*val));
}

void Writer::Write(std::span<const std::uint8_t> data) {
    CompressAndWrite(static_cast<std::int32_t>(data.size()));
    Append(data.data(), data.size());
}

void Writer::WriteCommonVal(Type type, ConstValue val) {
    Serializer::Serialize(type, val, this, m_option, false);
}

void Writer::WriteCollection(Type type, const void* container) {
    if (container == nullptr) {
        Write(Format::kNull);
        return;
    }
    Write(Format::kPresent);
    const ContainerOps& ops = *type->Container();
    const std::int32_t count = ops.count(container);
    CompressAndWrite(count);
    if (count == 0)
        return;
    auto element = [this](ConstValue value) {
        if (value.IsNull())
            throw Shared::NullReferenceException(kNullElement);
        Write(value.type->HashCode());
        Serializer::Serialize(value.type, value, this, m_option, false);
    };
    if (type->Kind() == TypeKind::Dictionary) {
        ops.forEachPair(container, [&](ConstValue key, ConstValue value) {
            element(key);
            element(value);
        });
    } else {
        ops.forEach(container, element);
    }
}

} // namespace Kavo::Serialization
