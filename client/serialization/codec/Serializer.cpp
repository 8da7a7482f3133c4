#include "client/serialization/codec/Serializer.h"

#include <memory>
#include <string>

#include "client/serialization/codec/detail/CodecSupport.h"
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

// The dispatch's steps, in its order. Each answers whether it handled the value; one that does not writes nothing
// (WriteNullCheck aside). The caller stores the bytes of a top-level call once a step has handled it.

// A wrapper registered for `type`.
bool TrySerializeWrapperType(Type type, ConstValue value, Writer& writer) {
    IKavoWrapper<>* wrapper = nullptr;
    if (!WrapperManifest::TryGetWrapper(type, wrapper))
        return false;
    wrapper->SerializeValue(value.ptr, writer);
    return true;
}

// An enum, by its underlying value (a null one as 0).
bool TrySerializeEnumType(Type type, ConstValue value, Writer& writer) {
    if (!TypeModel::IsEnum(type))
        return false;
    writer.CompressAndWriteEnum(type, value.IsNull() ? 0 : type->EnumToBits(value.ptr));
    return true;
}

// A code-generated helper, promoted to a registered wrapper so that later calls find it in the first step.
bool TrySerializeCodeGenType(Type type, ConstValue value, Writer& writer) {
    IKavoWrapper<>* helper = nullptr;
    if (!TypeModel::TryGetWrapper(type, helper))
        return false;
    WrapperManifest::AddWrapper(type, helper);
    helper->SerializeValue(value.ptr, writer);
    return true;
}

// A reflected collection (array, list or dictionary, by its type's kind): presence, count, then per element its
// run-time type's hash code and the element (per dictionary entry: the key, then its value). A null one is left
// to WriteNullCheck.
bool TrySerializeCollection(Type type, ConstValue value, Writer& writer) {
    const TypeKind kind = type->Kind();
    if (value.IsNull() || (kind != TypeKind::Array && kind != TypeKind::List && kind != TypeKind::Dictionary))
        return false;
    writer.WriteCollection(type, value.ptr);
    return true;
}

// Null is the presence byte 0, and handled; any other value gets the presence byte 1 and goes on to its model.
bool WriteNullCheck(ConstValue value, Writer& writer) {
    if (!value.IsNull()) {
        writer.Write(Format::kPresent);
        return false;
    }
    writer.Write(Format::kNull);
    return true;
}

// One member's value by the full dispatch, or, for the common member (declared as a type with a wrapper and
// holding exactly that type), straight through the wrapper: what the dispatch would do, without its other steps.
// Out of line, so that the member's value is not copied whole on the common path (see WriteModel).
[[gnu::noinline]] void WriteByDispatch(Type declared, Type type, const void* ptr, Writer& writer,
                                       CompressOption option) {
    Serializer::Serialize(declared, ConstValue{type, ptr}, &writer, option, false);
}

// `fits`: a member's nesting level fits under the bound (DepthGuard::Fits), so a leaf wrapper, which makes no
// nested call, needs no count. Forced inline (with AtMemberLevel) into the member loop: left to the compiler, the
// call's entry and exit stayed and cost about as much as the wrapper's own write.
[[gnu::always_inline]] inline void WriteMember(Type declared, Type type, const void* ptr, Writer& writer,
                                               CompressOption option, bool fits) {
    // The root went through TryGetWrapper, so the registry is ready.
    IKavoWrapper<>* wrapper = nullptr;
    if ((type == nullptr || type == declared) && declared->Kind() != TypeKind::Object &&
        (wrapper = WrapperManifest::FindReady(declared)) != nullptr) {
        detail::AtMemberLevel<DepthGuard>(!(fits && wrapper->IsLeaf()), [&] { wrapper->SerializeValue(ptr, writer); });
        return;
    }
    WriteByDispatch(declared, type, ptr, writer, option);
}

// A model without members writes no member, the same bytes on every call.
void WriteModel(const TypeModel& model, const void* instance, Writer& writer, CompressOption option) {
    // Read once: the writes below could alias the model, so the compiler would load it for every member.
    const bool includeAll = model.IncludeAll;
    if (includeAll)
        writer.CompressAndWrite(static_cast<std::int32_t>(model.Members.size()));
    const bool fits = DepthGuard::Fits(Serializer::kMaxDepth); // the same for every member: guards are balanced
    for (const TypeModel::Member& member : model.Members) {
        if (includeAll) {
            writer.Write(member.Name());
            writer.Write(member.DeclaredType->AssemblyQualifiedName());
        }
        // A field holding its value directly: its address and declared type, with no callback.
        const MemberAccess& access = *member.Descriptor->Access;
        if (const Slot field = access.FieldSlot(const_cast<void*>(instance), member.DeclaredType);
            field.storage != nullptr) {
            WriteMember(member.DeclaredType, member.DeclaredType, field.storage, writer, option, fits);
            continue;
        }
        // By reference, read word by word: taken by value, the callback's copy was stored as two words and read
        // back as one, a stalled store-to-load forward per member.
        access.Visit(instance, [&](const ConstValue& value) {
            WriteMember(member.DeclaredType, value.type, value.ptr, writer, option, fits);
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

    if (!(TrySerializeWrapperType(type, value, *writer) || TrySerializeEnumType(type, value, *writer) ||
          TrySerializeCodeGenType(type, value, *writer) || TrySerializeCollection(type, value, *writer) ||
          WriteNullCheck(value, *writer))) {
        // The reflected model: a type without KavoSerializeAttribute raises here, on every call.
        const TypeModel* model = nullptr;
        if (!TypeModel::TryGetModel(type, model))
            model = &TypeModel::CreateModel(type);
        WriteModel(*model, value.ptr, *writer, option);
    }
    // A nested call leaves its bytes in the writer; a top-level one stores them.
    return returnValue ? writer->ToBytes() : Bytes();
}

std::vector<std::uint8_t> Serializer::SerializeCollection(Type type, const void* value, CompressOption option) {
    PooledWriter writer;
    (*writer).Init(option);
    if (!TrySerializeWrapperType(type, ConstValue{type, value}, *writer))
        (*writer).WriteCollection(type, value);
    return (*writer).ToBytes();
}

} // namespace Kavo::Serialization
