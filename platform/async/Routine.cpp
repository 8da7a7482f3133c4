/*
 * Turns each co_yield into a condition to poll, and starts, stops and looks up routines through
 * the scheduler. A yield_value overload stores a test in the promise's `due` or a child frame in
 * `nested`, and the frame suspends until it is resumed from outside. StartRoutine checks its
 * arguments and the owner, then hands the frame over in an entry. After that, callers hold only an
 * id, which the stop and query functions pass to the scheduler.
 */
#include "platform/async/Routine.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/async/detail/AsyncScheduler.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr const char* kInactiveOwnerError = "Routine couldn't be started because the scene object '%s' is inactive!";
constexpr const char* kDestroyedOwnerError = "Routine couldn't be started because its behaviour has been destroyed";

double CheckSeconds(double seconds, const char* what) {
    // A comparison with NaN is false, so a NaN deadline would never be reached and the routine
    // would wait for ever without a word.
    if (std::isnan(seconds))
        throw std::invalid_argument(std::string(what) + ": seconds is NaN");
    return seconds;
}

std::function<bool()> CheckPredicate(std::function<bool()> predicate, const char* what) {
    if (!predicate)
        throw std::invalid_argument(std::string(what) + ": empty predicate");
    return predicate;
}

std::string InactiveMessage(const std::string& name) {
    std::string_view text = kInactiveOwnerError;
    std::size_t at = text.find("%s");
    return std::string(text.substr(0, at)) + name + std::string(text.substr(at + 2));
}

} // namespace

WaitForSeconds::WaitForSeconds(double seconds) : m_seconds(CheckSeconds(seconds, "WaitForSeconds")) {}
WaitForSecondsRealtime::WaitForSecondsRealtime(double seconds)
    : m_seconds(CheckSeconds(seconds, "WaitForSecondsRealtime")) {}
WaitUntil::WaitUntil(std::function<bool()> p, int) : predicate(CheckPredicate(std::move(p), "WaitUntil")) {}
WaitWhile::WaitWhile(std::function<bool()> p, int) : predicate(CheckPredicate(std::move(p), "WaitWhile")) {}

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle)
        m_handle.destroy();
}

void Routine::YieldAwaiter::await_resume() const {
    // The exchange clears the stored error, so it is thrown at one co_yield and not again at the
    // next.
    if (promise->nestedError)
        std::rethrow_exception(std::exchange(promise->nestedError, nullptr));
}

Routine::YieldAwaiter Routine::promise_type::yield_value(std::nullptr_t) {
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(NextFrameInstruction) {
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(const WaitForSeconds& wait) {
    // The deadline is fixed at the yield: 2.5 seconds yielded at 10.0 are due at 12.5. A negative
    // wait is already due at the first check.
    double until = Time::TimeSinceStart() + wait.Seconds();
    due = [until] { return Time::TimeSinceStart() >= until; };
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(const WaitForSecondsRealtime& wait) {
    double until = Time::RealtimeSinceStartup() + wait.Seconds();
    due = [until] { return Time::RealtimeSinceStartup() >= until; };
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(WaitUntil wait) {
    due = std::move(wait.predicate);
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(WaitWhile wait) {
    due = [predicate = std::move(wait.predicate)] { return !predicate(); };
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(std::shared_ptr<AsyncOperation> operation) {
    // A null operation sets no condition, so the yield acts like one for the next frame. Otherwise
    // the closure shares ownership and keeps the operation alive while the wait is stored.
    if (operation)
        due = [operation = std::move(operation)] { return operation->IsDone(); };
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(std::shared_ptr<CustomYieldInstruction> instruction) {
    if (instruction)
        due = [instruction = std::move(instruction)] { return !instruction->KeepWaiting(); };
    return {this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(Routine&& nestedRoutine) {
    if (!nestedRoutine.IsValid())
        throw std::invalid_argument("co_yield of an empty Routine");
    // Release gives up ownership, so from here on the raw handle in the promise is what refers to
    // the child frame.
    nested = nestedRoutine.Release();
    return {this};
}

// ---- starting and stopping ----

RoutineHandle StartRoutine(std::shared_ptr<Behaviour> owner, Routine routine) {
    if (!owner)
        throw std::invalid_argument("StartRoutine: null owner");
    if (!routine.IsValid())
        throw std::invalid_argument("StartRoutine: empty routine");
    // Fetched before the owner is looked at, since this is the step that throws off the main
    // thread or without an engine.
    auto& scheduler = detail::AsyncScheduler::Current();
    if (!IsAlive(owner)) {
        Log::Error(kDestroyedOwnerError);
        return {};
    }
    auto sceneObject = owner->GetSceneObject();
    if (!IsAlive(sceneObject) || !sceneObject->ActiveInHierarchy()) {
        // Without a scene object the message falls back on the behaviour's own name. The unstarted
        // frame is destroyed with the `routine` parameter.
        Log::Error(InactiveMessage(sceneObject ? sceneObject->GetName() : owner->GetName()));
        return {};
    }
    auto entry = std::make_shared<detail::RoutineEntry>();
    // The entry holds the owner weakly, so a running routine doesn't keep its behaviour alive. The
    // plain address beside it identifies the owner without locking the weak pointer.
    entry->owner = owner;
    entry->ownerKey = owner.get();
    // The entry takes over the frame here and destroys it in its own destructor.
    entry->stack.push_back(routine.Release());
    return RoutineHandle(scheduler.AddRoutine(std::move(entry)));
}

RoutineHandle StartRoutine(Behaviour& owner, Routine routine) {
    // shared_from_this throws std::bad_weak_ptr if no std::shared_ptr owns the behaviour.
    return StartRoutine(std::static_pointer_cast<Behaviour>(owner.shared_from_this()), std::move(routine));
}

void StopRoutine(const RoutineHandle& handle) {
    if (!handle.IsValid())
        return;
    // TryCurrent rather than Current: with no scheduler there is nothing to stop, and that is not
    // an error.
    if (auto* scheduler = detail::AsyncScheduler::TryCurrent())
        scheduler->StopRoutine(handle.Id());
}

void StopAllRoutines(const Behaviour& owner) {
    if (auto* scheduler = detail::AsyncScheduler::TryCurrent())
        scheduler->StopAllRoutines(&owner);
}

void StopAllRoutines(const std::shared_ptr<Behaviour>& owner) {
    if (owner)
        StopAllRoutines(*owner);
}

bool IsRoutineRunning(const RoutineHandle& handle) {
    if (!handle.IsValid())
        return false;
    auto* scheduler = detail::AsyncScheduler::TryCurrent();
    return scheduler && scheduler->IsRoutineRunning(handle.Id());
}

bool HasRunningRoutines(const Behaviour& owner) {
    auto* scheduler = detail::AsyncScheduler::TryCurrent();
    return scheduler && scheduler->HasRunningRoutines(&owner);
}

} // namespace Platform
