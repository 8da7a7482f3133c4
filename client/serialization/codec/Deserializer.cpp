#include "client/serialization/codec/Deserializer.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/WrapperManifest.h"
#include "client/serialization/codec/detail/CodecSupport.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Logger.h"

namespace Kavo::Serialization {
namespace {

using Shared::InvalidOperationException;
using PooledReader = detail::Pooled<Reader>;

class DepthGuard : public detail::DepthGuard<InvalidOperationException> {
public:
    DepthGuard() : detail::DepthGuard<InvalidOperationException>(Serializer::kMaxDepth, Serializer::kNestingTooDeep) {}
};

void Prepare(Reader& reader, Type type, std::span<const std::uint8_t> data, CompressOption option) {
    // Roots of these types are never compressed by the serializer.
    if (TypeModel::IsNonCompressibleType(type))
        option = CompressOption::NoCompression;
    reader.Init(data, static_cast<std::int32_t>(data.size()), option);
}

void Nested(Type type, const Slot& slot, Reader& reader) {
    Deserializer::Deserialize(type, slot, {}, &reader, reader.Option(), false);
}

bool SameType(Type a, Type b) {
    return a == b || a->FullName() == b->FullName();
}

// One element of a reflected collection: its type hash code, then the value, decoded as the registered type the
// code names where the slot can hold it, else as the declared type.
void ReadElement(Type declared, const Slot& slot, Reader& reader) {
    const std::int32_t code = reader.ReadInt32();
    Type actual = declared;
    if (slot.polymorphic) {
        if (Type named = TypeModel::FindCacheType(code);
            named != nullptr && !SameType(named, declared) && declared->IsAssignableFrom(named))
            actual = named;
    }
    Nested(actual, slot, reader);
}

const TypeModel::Member* FindMember(const TypeModel& model, const std::string& name) {
    for (const TypeModel::Member& member : model.Members)
        if (member.Name() == name)
            return &member;
    return nullptr;
}

// The type an include-all entry named `named` decodes as in `slot` of a member declared `declared`, or null.
Type EntryType(Type declared, Type named, const Slot& slot) {
    if (SameType(named, declared))
        return declared;
    if (slot.polymorphic && declared->IsAssignableFrom(named))
        return named;
    return nullptr;
}

// Sets `member` of `instance` (a field or a property) to what `decode` reads into the slot the member offers.
template <class Decode> void SetMember(const TypeModel::Member& member, void* instance, Decode decode) {
    member.Descriptor->Access->Decode(instance, decode);
}

// The presence byte: true, with `slot` set to null, when the data has ended or the byte is not 1; false when a
// value follows.
bool ReadNullCheck(const Slot& slot, Reader& reader) {
    if (!reader.EndOfReader() && reader.ReadByte() == Format::kPresent)
        return false;
    slot.SetNull();
    return true;
}

void ReadIncludeAll(const TypeModel& model, void* instance, Reader& reader) {
    const std::int32_t count = reader.ReadLength();
    std::unordered_set<std::string> seen;
    for (std::int32_t i = 0; i < count && !reader.EndOfReader(); ++i) {
        const std::string name = reader.ReadString().value_or(std::string());
        const std::string typeName = reader.ReadString().value_or(std::string());
        if (!seen.insert(name).second)
            throw Shared::ArgumentException(TypeDescriptor::kDuplicateKey);
        const Type named = TypeRegistry::FindByName(typeName);
        if (named == nullptr) {
            Shared::Util::Logger::W(Deserializer::kUnknownEntryType + typeName);
            reader.SkipToEnd();
            return;
        }
        const TypeModel::Member* member = FindMember(model, name);
        if (member == nullptr || instance == nullptr) {
            Nested(named, Slot::Discard(named), reader);
            continue;
        }
        SetMember(*member, instance, [&](Slot slot) {
            if (Type as = EntryType(member->DeclaredType, named, slot)) {
                Nested(as, slot, reader);
                return;
            }
            Shared::Util::Logger::W(Deserializer::kSkippedMemberEntry + typeName);
            Nested(named, Slot::Discard(named), reader);
        });
    }
}

// One member's value by the full dispatch, or, for the common member (declared as a type with a wrapper, not a
// dictionary), straight through the wrapper: what the dispatch would do with the data not yet at its end, without
// its other steps. The model is read only after a wrapper lookup, so the registry is ready.
// `fits`: a member's nesting level fits under the bound (DepthGuard::Fits), so a leaf wrapper, which makes no
// nested call, needs no count.
void ReadMember(Type declared, const Slot& slot, Reader& reader, bool fits) {
    if (declared->Kind() != TypeKind::Dictionary) {
        if (IKavoWrapper<>* wrapper = WrapperManifest::FindReady(declared)) {
            detail::AtMemberLevel<DepthGuard>(!(fits && wrapper->IsLeaf()),
                                              [&] { wrapper->DeserializeValue(reader, slot); });
            return;
        }
    }
    Nested(declared, slot, reader);
}

void ReadIndexed(const TypeModel& model, void* instance, Reader& reader) {
    const bool fits = DepthGuard::Fits(Serializer::kMaxDepth); // the same for every member: guards are balanced
    for (const TypeModel::Member& member : model.Members) {
        if (reader.EndOfReader())
            return; // later members keep their constructor values
        if (instance == nullptr) {
            ReadMember(member.DeclaredType, Slot::Discard(member.DeclaredType), reader, fits);
            continue;
        }
        if (const Slot field = member.Descriptor->Access->FieldSlot(instance, member.DeclaredType);
            field.storage != nullptr) {
            ReadMember(member.DeclaredType, field, reader, fits); // a field held directly: no callback
            continue;
        }
        SetMember(member, instance, [&](Slot slot) { ReadMember(member.DeclaredType, slot, reader, fits); });
    }
}

void ReadModel(Type type, const Slot& slot, Reader& reader) {
    if (ReadNullCheck(slot, reader))
        return;
    // A type without KavoSerializeAttribute raises here, on every call, before anything is made.
    const TypeModel& model = TypeModel::GetModel(type);
    void* instance = slot.Emplace(type);
    if (model.IncludeAll)
        ReadIncludeAll(model, instance, reader);
    else
        ReadIndexed(model, instance, reader);
}

// The dispatcher's steps, in its order. Each answers whether it applied, having then decoded the value into `slot`.

// A wrapper registered for `type`.
bool TryDeserializeWrapperType(Type type, const Slot& slot, Reader& reader) {
    IKavoWrapper<>* wrapper = nullptr;
    if (!WrapperManifest::TryGetWrapper(type, wrapper))
        return false;
    wrapper->DeserializeValue(reader, slot);
    return true;
}

// A code-generated helper, promoted to a registered wrapper so that later calls find it first.
bool TryDeserializeCodeGenType(Type type, const Slot& slot, Reader& reader) {
    IKavoWrapper<>* helper = nullptr;
    if (!TypeModel::TryGetWrapper(type, helper))
        return false;
    WrapperManifest::AddWrapper(type, helper);
    helper->DeserializeValue(reader, slot);
    return true;
}

// An array or a list (`kind`): null at the end of data, else a registered wrapper, else the reflected form.
bool TryDeserializeSequence(TypeKind kind, Type type, const Slot& slot, Reader& reader) {
    if (type->Kind() != kind)
        return false;
    if (reader.EndOfReader())
        slot.SetNull();
    else if (!TryDeserializeWrapperType(type, slot, reader))
        Deserializer::ReadReflectedCollection(type, slot, reader);
    return true;
}

bool TryDeserializeArray(Type type, const Slot& slot, Reader& reader) {
    return TryDeserializeSequence(TypeKind::Array, type, slot, reader);
}

bool TryDeserializeList(Type type, const Slot& slot, Reader& reader) {
    return TryDeserializeSequence(TypeKind::List, type, slot, reader);
}

// A dictionary: the reflected form alone.
bool TryDeserializeDict(Type type, const Slot& slot, Reader& reader) {
    if (type->Kind() != TypeKind::Dictionary)
        return false;
    Deserializer::ReadReflectedCollection(type, slot, reader);
    return true;
}

// An enum, from its underlying value (0 at the end of data).
bool TryDeserializeEnum(Type type, const Slot& slot, Reader& reader) {
    if (!TypeModel::IsEnum(type))
        return false;
    const std::uint64_t bits = reader.DecompressAndReadEnum(type);
    if (void* value = slot.Emplace(type))
        type->EnumFromBits(value, bits);
    return true;
}

void Dispatch(Type type, const Slot& slot, Reader& reader) {
    DepthGuard depth;
    if (TryDeserializeArray(type, slot, reader) || TryDeserializeList(type, slot, reader) ||
        TryDeserializeDict(type, slot, reader) || TryDeserializeWrapperType(type, slot, reader) ||
        TryDeserializeEnum(type, slot, reader) || TryDeserializeCodeGenType(type, slot, reader))
        return;
    ReadModel(type, slot, reader);
}

} // namespace

std::span<const std::uint8_t> Deserializer::Segment(const std::vector<std::uint8_t>& array, std::int32_t offset,
                                                    std::int32_t count) {
    if (offset < 0)
        throw Shared::ArgumentOutOfRangeException("offset");
    if (count < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > array.size())
        throw Shared::ArgumentOutOfRangeException("count");
    return std::span<const std::uint8_t>(array).subspan(static_cast<std::size_t>(offset),
                                                        static_cast<std::size_t>(count));
}

Object Deserializer::Deserialize(Type type, std::span<const std::uint8_t> data, CompressOption option) {
    Object val;
    Deserialize(type, SlotOf(val), data, nullptr, option, true);
    return val;
}

void Deserializer::Deserialize(Type type, const Slot& slot, std::span<const std::uint8_t> data, Reader* reader,
                               CompressOption option, bool returnDispose) {
    if (reader != nullptr) {
        Dispatch(type, slot, *reader);
        return;
    }
    (void)returnDispose; // the pooled reader below is the one that goes back
    PooledReader pooled;
    Prepare(*pooled, type, data, option);
    Dispatch(type, slot, *pooled);
}

void Deserializer::DeserializeRoot(Type type, const Slot& slot, std::span<const std::uint8_t> data,
                                   CompressOption option) {
    PooledReader pooled;
    Reader& reader = *pooled;
    Prepare(reader, type, data, option);
    DepthGuard depth;
    if (TryDeserializeWrapperType(type, slot, reader) || TryDeserializeCodeGenType(type, slot, reader))
        return;
    Dispatch(type, slot, reader);
}

void Deserializer::DeserializeCollection(Type type, const Slot& slot, std::span<const std::uint8_t> data,
                                         CompressOption option) {
    PooledReader pooled;
    Reader& reader = *pooled;
    Prepare(reader, type, data, option);
    if (!TryDeserializeWrapperType(type, slot, reader))
        ReadReflectedCollection(type, slot, reader);
}

void Deserializer::ReadReflectedCollection(Type type, const Slot& slot, Reader& reader) {
    if (ReadNullCheck(slot, reader))
        return;
    const ContainerOps& ops = *type->Container();
    void* container = slot.Emplace(type);
    const std::int32_t count = reader.ReadLength();
    // Elements are added one at a time while data remains, so a huge count allocates nothing up front.
    for (std::int32_t i = 0; i < count && !reader.EndOfReader(); ++i) {
        if (type->Kind() == TypeKind::Dictionary) {
            auto pair = [&](Slot key, Slot value) {
                ReadElement(type->ElementType(), key, reader);
                ReadElement(type->ValueType(), value, reader);
            };
            if (container != nullptr)
                ops.addPair(container, pair);
            else
                pair(Slot::Discard(type->ElementType()), Slot::Discard(type->ValueType()));
        } else {
            auto element = [&](Slot slot) { ReadElement(type->ElementType(), slot, reader); };
            if (container != nullptr)
                ops.add(container, element);
            else
                element(Slot::Discard(type->ElementType()));
        }
    }
    if (container != nullptr && ops.finish != nullptr)
        ops.finish(container);
}

} // namespace Kavo::Serialization
