// client/serialization/model/ConstMgr.h
//
// The serializer's shared constants: the empty byte array returned wherever no bytes are produced, the empty
// object array, the types that the serializer and generated helpers name (made on first use, TypeOf.h), the byte
// widths that generated helpers pass to raw reads and writes, and the application's data folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/serialization/SerializationFwd.h"

namespace Kavo::Shared::Mgr {

class ConstMgr {
public:
    // Whether the process runs on the alternative managed runtime; a native process never does.
    static constexpr bool IsAltRuntime = false;
    static inline const std::vector<std::uint8_t> Null{};
    static const Serialization::Array<Serialization::Object>& EmptyParam();

    static Serialization::Type ObjectType();
    static Serialization::Type ByteType();
    static Serialization::Type SByteType();
    static Serialization::Type ShortType();
    static Serialization::Type UShortType();
    static Serialization::Type IntType();
    static Serialization::Type UIntType();
    static Serialization::Type LongType();
    static Serialization::Type ULongType();
    static Serialization::Type StringType();
    static Serialization::Type BoolType();
    static Serialization::Type DecimalType();
    static Serialization::Type DoubleType();
    static Serialization::Type FloatType();
    static Serialization::Type CharType();
    static Serialization::Type DateTimeType();
    static Serialization::Type ByteArrType();
    static Serialization::Type ByteListType();
    // The open generic list, dictionary and nullable types.
    static Serialization::Type ListDefType();
    static Serialization::Type DictDefType();
    static Serialization::Type NullableDefType();

    static constexpr std::uint8_t SizeOfUInt = 4;
    static constexpr std::uint8_t SizeOfInt = 4;
    static constexpr std::uint8_t SizeOfUShort = 2;
    static constexpr std::uint8_t SizeOfShort = 2;
    static constexpr std::uint8_t SizeOfULong = 8;
    static constexpr std::uint8_t SizeOfLong = 8;
    static constexpr std::uint8_t SizeOfDecimal = 16;

    // Native deflate is always on; the setter is kept for callers and changes nothing.
    static bool EnableNativeDeflate() { return true; }
    static void SetEnableNativeDeflate(bool) {}
    // The engine's data folder of the application (Platform::Application::DataPath()).
    static const std::string& AssetPath();
};

} // namespace Kavo::Shared::Mgr
