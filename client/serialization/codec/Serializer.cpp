#include "client/serialization/codec/Serializer.h"

#include <memory>
#include <string>

#include "client/serialization/codec/detail/CodecSupport.h"
#include "client/serialization/model/ConstMgr.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"

namespace Kavo::Serialization {
namespace {

using Shared::InvalidOperationException;
using PooledWriter = detail::Pooled<Writer>;

class DepthGuard : public detail::DepthGuard<InvalidOperationException> {
public:
    DepthGuard() : detail::DepthGuard<InvalidOperationException>(Serializer::kMaxDepth, Serializer::kNestingTooDeep) {}
};

// The value as `type` sees it: an Object (or a value handed in as the object type) becomes its run-time type;
// a value of a type derived from `type` becomes its `type` part.
ConstValue Unbox(Type& type, ConstValue value) {
    if (type->Kind() == TypeKind::Object) {
        if (value.type != nullptr && value.type->Kind() == TypeKind::Object) {
            const auto* boxed = static_cast<const Object*>(value.ptr);
            if (boxed == nullptr || boxed->IsNull())
                throw InvalidOperationException(Serializer::kFailedToRetrieveUnboxType);
            type = boxed->GetType();
            return {type, boxed->Get()};
        }
        if (value.type == nullptr || value.IsNull())
            throw InvalidOperationException(Serializer::kFailedToRetrieveUnboxType);
        type = value.type;
        return value;
    }
    if (value.type == nullptr || value.type == type || value.IsNull())
        return {type, value.ptr};
    if (type->IsAssignableFrom(value.type))
        return {type, value.type->UpcastTo(const_cast<void*>(value.ptr), type)};
    throw Shared::InvalidCastException(Serializer::kValueNotOfType + type->FullName());
}

using Bytes = std::vector<std::uint8_t>;

// The result of a step that handled the value: the stored bytes for a top-level call (returnValue), else the
// empty array, the bytes staying in `writer` for the caller. The pooled writer goes back with the top-level call.
Bytes Return(bool returnValue, Writer& writer) {
    return returnValue ? writer.ToBytes() : Shared::Mgr::ConstMgr::Null;
}

// The dispatch's steps, in its order. Each answers whether it handled the value; one that handles it leaves its
// Return in `ret`, one that does not writes nothing (WriteNullCheck aside) and leaves `ret` empty.

// A wrapper registered for `type`.
bool TrySerializeWrapperType(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    ret = Shared::Mgr::ConstMgr::Null;
    IKavoWrapper<>* wrapper = nullptr;
    if (!WrapperManifest::TryGetWrapper(type, wrapper))
        return false;
    wrapper->SerializeValue(value.ptr, writer);
    ret = Return(returnValue, writer);
    return true;
}

// An enum, by its underlying value (a null one as 0).
bool TrySerializeEnumType(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    ret = Shared::Mgr::ConstMgr::Null;
    if (!TypeModel::IsEnum(type))
        return false;
    writer.CompressAndWriteEnum(type, value.IsNull() ? 0 : type->EnumToBits(value.ptr));
    ret = Return(returnValue, writer);
    return true;
}

// A code-generated helper, promoted to a registered wrapper so that later calls find it in the first step.
bool TrySerializeCodeGenType(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    ret = Shared::Mgr::ConstMgr::Null;
    IKavoWrapper<>* helper = nullptr;
    if (!TypeModel::TryGetWrapper(type, helper))
        return false;
    WrapperManifest::AddWrapper(type, helper);
    helper->SerializeValue(value.ptr, writer);
    ret = Return(returnValue, writer);
    return true;
}

// A reflected collection of kind `kind`: presence, count, then per element its run-time type's hash code and the
// element (per dictionary entry: the key, then its value). A null one is left to WriteNullCheck.
bool TrySerializeCollection(TypeKind kind, Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    ret = Shared::Mgr::ConstMgr::Null;
    if (value.IsNull() || type->Kind() != kind)
        return false;
    writer.WriteCollection(type, value.ptr);
    ret = Return(returnValue, writer);
    return true;
}

bool TrySerializeArray(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    return TrySerializeCollection(TypeKind::Array, type, value, writer, returnValue, ret);
}

bool TrySerializeList(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    return TrySerializeCollection(TypeKind::List, type, value, writer, returnValue, ret);
}

bool TrySerializeDict(Type type, ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    return TrySerializeCollection(TypeKind::Dictionary, type, value, writer, returnValue, ret);
}

// Null is the presence byte 0, and handled; any other value gets the presence byte 1 and goes on to its model.
bool WriteNullCheck(ConstValue value, Writer& writer, bool returnValue, Bytes& ret) {
    ret = Shared::Mgr::ConstMgr::Null;
    if (!value.IsNull()) {
        writer.Write(Format::kPresent);
        return false;
    }
    writer.Write(Format::kNull);
    ret = Return(returnValue, writer);
    return true;
}

// A model without members writes no member, the same bytes on every call.
void WriteModel(const TypeModel& model, const void* instance, Writer& writer, CompressOption option) {
    if (model.IncludeAll)
        writer.CompressAndWrite(static_cast<std::int32_t>(model.Members.size()));
    for (const TypeModel::Member& member : model.Members) {
        if (model.IncludeAll) {
            writer.Write(member.Name());
            writer.Write(member.DeclaredType->AssemblyQualifiedName());
        }
        member.Descriptor->Access->Visit(instance, [&](ConstValue value) {
            Serializer::Serialize(member.DeclaredType, value, &writer, option, false);
        });
    }
}

} // namespace

std::vector<std::uint8_t> Serializer::Serialize(const Object& val, CompressOption option) {
    if (val.IsNull())
        return Serialize(TypeOf<void>(), ConstValue{TypeOf<void>(), nullptr}, nullptr, option, true);
    return Serialize(val.GetType(), ConstValue{val.GetType(), val.Get()}, nullptr, option, true);
}

std::vector<std::uint8_t> Serializer::Serialize(Type type, ConstValue value, Writer* writer, CompressOption option,
                                                bool returnValue) {
    std::optional<PooledWriter> pooled;
    if (writer == nullptr) {
        pooled.emplace();
        writer = pooled->get();
    }
    value = Unbox(type, value);
    DepthGuard depth;
    if (returnValue)
        writer->Init(TypeModel::IsNonCompressibleType(type) ? CompressOption::NoCompression : option);

    Bytes ret;
    if (TrySerializeWrapperType(type, value, *writer, returnValue, ret) ||
        TrySerializeEnumType(type, value, *writer, returnValue, ret) ||
        TrySerializeCodeGenType(type, value, *writer, returnValue, ret) ||
        TrySerializeArray(type, value, *writer, returnValue, ret) ||
        TrySerializeList(type, value, *writer, returnValue, ret) ||
        TrySerializeDict(type, value, *writer, returnValue, ret) || WriteNullCheck(value, *writer, returnValue, ret))
        return ret;
    // The reflected model: a type without KavoSerializeAttribute raises here, on every call.
    const TypeModel* model = nullptr;
    if (!TypeModel::TryGetModel(type, model))
        model = &TypeModel::CreateModel(type);
    WriteModel(*model, value.ptr, *writer, option);
    return Return(returnValue, *writer);
}

std::vector<std::uint8_t> Serializer::SerializeCollection(Type type, const void* value, CompressOption option) {
    PooledWriter writer;
    (*writer).Init(option);
    Bytes ret;
    if (!TrySerializeWrapperType(type, ConstValue{type, value}, *writer, true, ret)) {
        (*writer).WriteCollection(type, value);
        ret = (*writer).ToBytes();
    }
    return ret;
}

} // namespace Kavo::Serialization
