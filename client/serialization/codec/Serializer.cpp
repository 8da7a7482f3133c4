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

// Presence, count, then per element its run-time type's hash code and the element (per dictionary entry: the
// key, then its value).
void WriteReflected(Type type, const void* container, Writer& writer) {
    writer.WriteCollection(type, container);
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
    auto finish = [&]() -> std::vector<std::uint8_t> {
        return returnValue ? writer->ToBytes() : Shared::Mgr::ConstMgr::Null;
    };

    // 1. A registered wrapper.
    IKavoWrapper<>* wrapper = nullptr;
    if (WrapperManifest::TryGetWrapper(type, wrapper)) {
        wrapper->SerializeValue(value.ptr, *writer);
        return finish();
    }
    // 2. An enum.
    if (TypeModel::IsEnum(type)) {
        writer->CompressAndWriteEnum(type, value.IsNull() ? 0 : type->EnumToBits(value.ptr));
        return finish();
    }
    // 3. A code-generated helper, promoted to a registered wrapper for later calls.
    if (TypeModel::TryGetWrapper(type, wrapper)) {
        WrapperManifest::AddWrapper(type, wrapper);
        wrapper->SerializeValue(value.ptr, *writer);
        return finish();
    }
    // 4. Arrays; lists and dictionaries (generic types). A null one is the presence byte 0 of step 5.
    if (!value.IsNull() &&
        (type->IsArray() || type->Kind() == TypeKind::List || type->Kind() == TypeKind::Dictionary)) {
        WriteReflected(type, value.ptr, *writer);
        return finish();
    }
    // 5. Null.
    if (value.IsNull()) {
        writer->Write(Format::kNull);
        return finish();
    }
    // 6. The reflected model: a type without KavoSerializeAttribute raises here, on every call.
    const TypeModel* model = nullptr;
    if (!TypeModel::TryGetModel(type, model))
        model = &TypeModel::CreateModel(type);
    writer->Write(Format::kPresent);
    WriteModel(*model, value.ptr, *writer, option);
    return finish();
}

std::vector<std::uint8_t> Serializer::SerializeCollection(Type type, const void* value, CompressOption option) {
    PooledWriter writer;
    (*writer).Init(option);
    IKavoWrapper<>* wrapper = nullptr;
    if (WrapperManifest::TryGetWrapper(type, wrapper))
        wrapper->SerializeValue(value, *writer);
    else
        WriteReflected(type, value, *writer);
    return (*writer).ToBytes();
}

} // namespace Kavo::Serialization
