#include "client/serialization/codec/Writer.h"

#include <algorithm>

#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/detail/CodecSupport.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Utf16.h"
#include "platform/io/IOException.h"

namespace Kavo::Serialization {
namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
    if (IsAscii(val)) {
        const std::int32_t bytes = static_cast<std::int32_t>(val.size()) * 2;
        Write(Format::kPresent);
        CompressAndWrite(bytes);
        std::uint8_t* out = Room(static_cast<std::size_t>(bytes));
        for (std::size_t i = 0; i < val.size(); ++i) {
            out[2 * i] = static_cast<std::uint8_t>(val[i]);
            out[2 * i + 1] = 0;
        }
        m_position += bytes;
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
