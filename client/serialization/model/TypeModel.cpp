/*
 * Decides which members of a type are serialized and in what order, and answers related questions
 * about types. A lookup reads the model pointer in the type's descriptor without taking a mutex;
 * on a miss the model is built, stored in one shared state and its pointer published last. The
 * same state holds a separate table of element types, filled by AddCacheTypes and read by
 * FindCacheType. The other hash code lookups go through TypeRegistry.
 */
#include "client/serialization/model/TypeModel.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "client/serialization/shared/Exceptions.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Serialization {
namespace {

using Shared::ArgumentException;
using Shared::InvalidOperationException;

// Where both locks are needed, createLock is taken first and lock second; the opposite order could
// deadlock with CreateModel.
struct State {
    std::shared_mutex lock;
    // Owns the models; readers find them through each descriptor's cache slot.
    std::unordered_map<Type, std::unique_ptr<TypeModel>> models; // under lock
    std::unordered_map<std::int32_t, Type> allTypes;             // under lock
    std::mutex createLock;                                       // one model made at a time
};

State& Shared() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "TypeModel", [] {
        State& state = Shared();
        std::unique_lock lock(state.lock);
        // The slots point at models the map owns, so they are emptied before the map is cleared;
        // otherwise they would dangle.
        for (const auto& [type, model] : state.models)
            type->Cache().model.store(nullptr, std::memory_order_release);
        state.models.clear();
        state.allTypes.clear();
    });

// Published with release after the model is complete, so a reader sees it whole.
const TypeModel* Cached(Type type) {
    return type->Cache().model.load(std::memory_order_acquire);
}

// Adds `member` under `key`; a key taken already raises the ordering map's error.
void AddUnder(std::map<std::uint32_t, const MemberDescriptor*>& sorted, std::uint32_t key,
              const MemberDescriptor& member) {
    if (!sorted.emplace(key, &member).second)
        throw ArgumentException(TypeDescriptor::kDuplicateKey);
}

// The basic types but string: their values have one width and are never compressed.
bool IsFixedWidthBasic(Type type) {
    return type->Kind() == TypeKind::Basic && type->GetTypeCode() != TypeCode::String;
}

} // namespace

bool TypeModel::TryGetModel(Type type, const TypeModel*& model) {
    model = Cached(type);
    if (model != nullptr)
        return true;
    // Reached only on a cache miss. A false result therefore also tells the caller that the
    // attribute exists, which CreateModel relies on when it dereferences it.
    if (type->SerializeAttribute())
        return false;
    throw InvalidOperationException(std::string(kMissingAttribute) + type->FullName() + kMissingAttributeTail);
}

const TypeModel& TypeModel::CreateModel(Type type) {
    State& state = Shared();
    std::lock_guard create(state.createLock);
    const TypeModel* existing = nullptr;
    if (TryGetModel(type, existing))
        return *existing;

    auto model = std::make_unique<TypeModel>();
    model->IncludeAll = type->SerializeAttribute()->IncludeAll;
    // Sorts by key across fields and properties: fields with indices 5 and 1 and a property with 3
    // come out as 1, 3, 5.
    std::map<std::uint32_t, const MemberDescriptor*> sorted;
    // Include-all keys count from 1 in visiting order and skip ignored members: fields a, b
    // (ignored), c and property P give a=1, c=2, P=3.
    std::uint32_t counter = 0;
    auto add = [&](const MemberDescriptor& member) {
        if (model->IncludeAll) {
            if (!member.Ignored)
                AddUnder(sorted, ++counter, member);
        } else if (member.MemberIndices.size() == 1) {
            // Members with no index or with several are left out without an error, and Ignored is
            // not consulted in this mode.
            AddUnder(sorted, member.MemberIndices.front(), member);
        }
    };
    for (const MemberDescriptor& field : type->Fields())
        add(field);
    for (const MemberDescriptor& property : type->Properties()) {
        if (!property.CanRead || !property.CanWrite)
            throw InvalidOperationException(std::string(kCannotReadOrWrite) + property.Name + kCannotReadOrWriteIn +
                                            type->FullName() + kCannotReadOrWriteTail);
        add(property);
    }
    // DeclaredType is a function called only now, not while the class is being described, so a
    // class can have a member that refers to its own type.
    for (const auto& [key, member] : sorted)
        model->Members.push_back({member, member->DeclaredType()});
    model->Valid = !model->Members.empty();

    // Taken only once the model is complete: an error thrown above leaves the map and the cache
    // slot untouched.
    std::unique_lock lock(state.lock);
    const TypeModel* made = model.get();
    state.models[type] = std::move(model);
    type->Cache().model.store(made, std::memory_order_release);
    return *made;
}

const TypeModel& TypeModel::GetModel(Type type) {
    const TypeModel* model = nullptr;
    if (TryGetModel(type, model))
        return *model;
    return CreateModel(type);
}

bool TypeModel::IsNonCompressibleType(Type type) {
    return type->IsEnum() || IsFixedWidthBasic(type);
}

bool TypeModel::IsEnum(Type type) {
    return type->IsEnum();
}

TypeCode TypeModel::GetTypeCode(Type type) {
    return type->GetTypeCode();
}

bool TypeModel::TryGetWrapper(Type type, IKavoWrapper<>*& helper) {
    helper = type->GeneratedHelper();
    return helper != nullptr;
}

void TypeModel::AddCacheTypes(std::span<const Type> types) {
    State& state = Shared();
    std::unique_lock lock(state.lock);
    for (Type type : types) {
        auto [at, added] = state.allTypes.emplace(type->HashCode(), type);
        // emplace keeps an existing entry, so a second descriptor with the same full name is
        // accepted, but the first one stays registered.
        if (!added && at->second->FullName() != type->FullName())
            throw InvalidOperationException(std::string(TypeRegistry::kDuplicateHashCode) + at->second->FullName() +
                                            TypeRegistry::kDuplicateHashCodeAnd + type->FullName());
    }
}

const TypeModel* TypeModel::TypeModels(std::int32_t hashCode) {
    Type type = TypeRegistry::FindByHashCode(hashCode);
    return type == nullptr ? nullptr : Cached(type);
}

std::optional<TypeCode> TypeModel::TypeCodes(std::int32_t hashCode) {
    Type type = TypeRegistry::FindByHashCode(hashCode);
    return type == nullptr ? std::nullopt : std::optional<TypeCode>(GetTypeCode(type));
}

IKavoWrapper<>* TypeModel::GeneratedWrapper(std::int32_t hashCode) {
    Type type = TypeRegistry::FindByHashCode(hashCode);
    return type == nullptr ? nullptr : type->GeneratedHelper();
}

bool TypeModel::NoCompressionTypes(std::int32_t hashCode) {
    Type type = TypeRegistry::FindByHashCode(hashCode);
    return type != nullptr && IsFixedWidthBasic(type);
}

Type TypeModel::FindCacheType(std::int32_t hashCode) {
    State& state = Shared();
    std::shared_lock lock(state.lock);
    // Finds only types passed to AddCacheTypes; one known just to TypeRegistry gives null.
    auto found = state.allTypes.find(hashCode);
    return found == state.allTypes.end() ? nullptr : found->second;
}

} // namespace Kavo::Serialization
