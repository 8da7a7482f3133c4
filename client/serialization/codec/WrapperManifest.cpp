/*
 * Keeps at most one wrapper pointer per type, in the type's own cache slot, so that a lookup needs
 * no map. State holds what the slots can't: which types have a wrapper, and the shared ownership
 * of wrappers. The methods defined here first go through Ready, which puts the built-in wrappers
 * in once. Changes then take the lock and go through StoreLocked, while TryGetWrapper reads the
 * slot without it. A process reset empties the filled slots and registers the built-ins again.
 */
#include "client/serialization/codec/WrapperManifest.h"

#include <mutex>
#include <string>
#include <vector>

#include "client/serialization/codec/BuiltInWrappers.h"
#include "client/serialization/shared/Exceptions.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Serialization {
namespace {

struct State {
    std::mutex lock;
    // Every wrapper ever registered, replaced ones included, so that a wrapper found once stays usable.
    std::vector<std::shared_ptr<IKavoWrapper<>>> owned; // under lock
    // Types whose cache slot holds a wrapper.
    std::vector<Type> registered; // under lock
};

State& Shared() {
    static State state;
    return state;
}

// The caller holds the lock. The type is compared before the slot is touched, so a throw leaves
// slot and list as they were.
void StoreLocked(State& state, Type type, IKavoWrapper<>* wrapper) {
    if (wrapper->WrappedType() != type)
        throw Shared::ArgumentException(WrapperManifest::kWrongWrappedType + type->FullName());
    // The release half publishes the finished wrapper to lookups that load the slot without the
    // lock. Only a slot that was empty adds its type to the list, so replacing a wrapper does not
    // raise Count.
    IKavoWrapper<>* previous = type->Cache().wrapper.exchange(wrapper, std::memory_order_acq_rel);
    if (previous == nullptr)
        state.registered.push_back(type);
}

template <class W> void AddBuiltIn(State& state) {
    auto wrapper = std::make_shared<W>();
    StoreLocked(state, wrapper->WrappedType(), wrapper.get());
    state.owned.push_back(std::move(wrapper));
}

template <class E> void AddTriple(State& state) {
    AddBuiltIn<ScalarWrapper<E>>(state);
    AddBuiltIn<ArrayWrapper<E>>(state);
    AddBuiltIn<ListWrapper<E>>(state);
}

// In the registry's fixed order: byte, sbyte, short, ushort, int, uint, long, ulong, float, double, decimal,
// string, char, bool, date-time; each scalar, array, list.
void AddBuiltInsLocked(State& state) {
    AddTriple<std::uint8_t>(state);
    AddTriple<std::int8_t>(state);
    AddTriple<std::int16_t>(state);
    AddTriple<std::uint16_t>(state);
    AddTriple<std::int32_t>(state);
    AddTriple<std::uint32_t>(state);
    AddTriple<std::int64_t>(state);
    AddTriple<std::uint64_t>(state);
    AddTriple<float>(state);
    AddTriple<double>(state);
    AddTriple<Decimal>(state);
    AddTriple<std::string>(state);
    AddTriple<char16_t>(state);
    AddTriple<bool>(state);
    AddTriple<DateTime>(state);
    // Containers of strings that may be null: the same bytes as the string array and list.
    AddBuiltIn<SequenceWrapper<Array<std::optional<std::string>>>>(state);
    AddBuiltIn<SequenceWrapper<std::vector<std::optional<std::string>>>>(state);
}

State& Ready() {
    State& state = Shared();
    // Runs once; threads arriving meanwhile wait for it. It takes the lock itself and std::mutex
    // is not recursive, so Ready must be called before locking, never after.
    static const bool builtIns = [&state] {
        std::lock_guard lock(state.lock);
        AddBuiltInsLocked(state);
        return true;
    }();
    (void)builtIns;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "WrapperManifest", [] {
        State& state = Ready();
        std::lock_guard lock(state.lock);
        // The list is the only record of which slots are filled, so it is cleared after them. The
        // owned list stays, which keeps pointers found before the reset valid.
        for (Type type : state.registered)
            type->Cache().wrapper.store(nullptr, std::memory_order_release);
        state.registered.clear();
        AddBuiltInsLocked(state);
    });

} // namespace

bool WrapperManifest::TryGetWrapper(Type type, IKavoWrapper<>*& wrapper) {
    Ready();
    wrapper = type->Cache().wrapper.load(std::memory_order_acquire);
    return wrapper != nullptr;
}

void WrapperManifest::AddWrapper(Type type, std::shared_ptr<IKavoWrapper<>> wrapper) {
    State& state = Ready();
    std::lock_guard lock(state.lock);
    StoreLocked(state, type, wrapper.get());
    state.owned.push_back(std::move(wrapper));
}

void WrapperManifest::AddWrapper(Type type, IKavoWrapper<>* wrapper) {
    State& state = Ready();
    std::lock_guard lock(state.lock);
    // Nothing goes into the owned list, so the object must live as long as the slot may point to
    // it.
    StoreLocked(state, type, wrapper);
}

IKavoWrapper<>* WrapperManifest::GetOrAddWrapper(Type type, FunctionRef<std::shared_ptr<IKavoWrapper<>>()> make) {
    State& state = Ready();
    std::lock_guard lock(state.lock);
    if (IKavoWrapper<>* found = type->Cache().wrapper.load(std::memory_order_acquire))
        return found;
    // Runs under the lock, so `make` must not call AddWrapper, GetOrAddWrapper or Count;
    // TryGetWrapper takes no lock by then.
    std::shared_ptr<IKavoWrapper<>> made = make();
    StoreLocked(state, type, made.get());
    state.owned.push_back(made);
    return made.get();
}

std::int32_t WrapperManifest::Count() {
    State& state = Ready();
    std::lock_guard lock(state.lock);
    return static_cast<std::int32_t>(state.registered.size());
}

} // namespace Kavo::Serialization
