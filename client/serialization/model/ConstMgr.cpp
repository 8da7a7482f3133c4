/*
 * Turns the named type accessors into TypeOf lookups on C++ types, so the choice of C++ type in
 * each accessor decides which descriptor, name and hash code callers get. The accessors keep no
 * copy of the result.
 */
#include "client/serialization/model/ConstMgr.h"

#include "client/serialization/model/TypeOf.h"
#include "platform/engine/Application.h"

namespace Kavo::Shared::Mgr {

using namespace Kavo::Serialization;

// The static is built on the first call, with thread-safe initialisation, and later calls return a
// reference to the same array.
const Array<Object>& ConstMgr::EmptyParam() {
    static const Array<Object> empty;
    return empty;
}

Type ConstMgr::ObjectType() {
    return TypeOf<Object>();
}
Type ConstMgr::ByteType() {
    return TypeOf<std::uint8_t>();
}
Type ConstMgr::SByteType() {
    return TypeOf<std::int8_t>();
}
Type ConstMgr::ShortType() {
    return TypeOf<std::int16_t>();
}
Type ConstMgr::UShortType() {
    return TypeOf<std::uint16_t>();
}
Type ConstMgr::IntType() {
    return TypeOf<std::int32_t>();
}
Type ConstMgr::UIntType() {
    return TypeOf<std::uint32_t>();
}
Type ConstMgr::LongType() {
    return TypeOf<std::int64_t>();
}
Type ConstMgr::ULongType() {
    return TypeOf<std::uint64_t>();
}
Type ConstMgr::StringType() {
    return TypeOf<std::string>();
}
Type ConstMgr::BoolType() {
    return TypeOf<bool>();
}
Type ConstMgr::DecimalType() {
    return TypeOf<Decimal>();
}
Type ConstMgr::DoubleType() {
    return TypeOf<double>();
}
Type ConstMgr::FloatType() {
    return TypeOf<float>();
}
// The format's character is one UTF-16 code unit, hence char16_t and not char.
Type ConstMgr::CharType() {
    return TypeOf<char16_t>();
}
Type ConstMgr::DateTimeType() {
    return TypeOf<DateTime>();
}
// Array and std::vector are distinct here: this one is named "System.Byte[]", while ByteListType
// gives the List`1 name and so another hash code.
Type ConstMgr::ByteArrType() {
    return TypeOf<Array<std::uint8_t>>();
}
Type ConstMgr::ByteListType() {
    return TypeOf<std::vector<std::uint8_t>>();
}
// A template without its arguments is not a C++ type, so a tag type stands for each open
// definition.
Type ConstMgr::ListDefType() {
    return detail::TypeOfValue<detail::GenericDefinitionTag<detail::kList>>();
}
Type ConstMgr::DictDefType() {
    return detail::TypeOfValue<detail::GenericDefinitionTag<detail::kDictionary>>();
}
Type ConstMgr::NullableDefType() {
    return detail::TypeOfValue<detail::GenericDefinitionTag<detail::kNullable>>();
}

const std::string& ConstMgr::AssetPath() {
    return Platform::Application::DataPath();
}

} // namespace Kavo::Shared::Mgr
