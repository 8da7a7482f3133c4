// platform/async/Routine.h
//
// Routines — resumable per-frame procedures started on a behaviour, written as C++20 coroutines returning Routine.
// Inside, `co_yield` says what to wait for:
//   co_yield nullptr;  co_yield Yield::NextFrame();     the next frame
//   co_yield WaitForSeconds(s);                         s seconds of scaled game time (Time::TimeSinceStart)
//   co_yield WaitForSecondsRealtime(s);                 s seconds of real time (Time::RealtimeSinceStartup)
//   co_yield WaitUntil(pred);  co_yield WaitWhile(pred);  until pred() is true / while it is true
//   co_yield operation;                                 a std::shared_ptr<AsyncOperation> (or derived) is done
//   co_yield instruction;                               a std::shared_ptr<CustomYieldInstruction>: !KeepWaiting()
//   co_yield OtherRoutine();                            the nested routine has run to its end
// StartRoutine runs the routine at once up to its first yield. From then on the engine resumes it on the main
// thread in the Update phase, after behaviour Update; every wait is checked once per frame, from the frame after
// the yield on. A nested routine starts at once; an exception escaping it is rethrown at the parent's co_yield.
// A routine ends when it returns, when it is stopped (StopRoutine, StopAllRoutines), when its owner is destroyed
// or its owner's scene object is no longer active in the hierarchy (checked each frame before resuming), or when
// its engine goes away. An exception escaping it is logged at exception level and ends that routine only.
// Ending destroys the coroutine frames at once (their locals are destroyed), except a frame that is running: it
// is destroyed as soon as it yields.
// Threads: main thread only. A routine cannot co_await.
// NOTE: g++ 12 destroys a lambda written inside a co_yield operand twice (a capture that owns something, such as a
// std::shared_ptr, is then released twice). WaitUntil and WaitWhile therefore refuse, at compile time, a temporary
// predicate whose destruction does anything: name it first, `auto done = [op] {...}; co_yield WaitUntil(done);`.
// Captures of references, `this` and plain values are unaffected; a std::function is taken as it is.
#pragma once
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/AsyncOperation.h"

namespace Platform {

class Behaviour;

// Base of the wait instructions a routine yields by value.
class YieldInstruction {
public:
    virtual ~YieldInstruction() = default;
};

class NextFrameInstruction : public YieldInstruction {};

namespace Yield {
inline NextFrameInstruction NextFrame() {
    return {};
}
} // namespace Yield

// Scaled game time. Throws std::invalid_argument for NaN (infinity waits for ever).
class WaitForSeconds : public YieldInstruction {
public:
    explicit WaitForSeconds(double seconds);
    double Seconds() const { return m_seconds; }

private:
    double m_seconds;
};

// Real time since start-up, not affected by the time scale. Throws std::invalid_argument for NaN.
class WaitForSecondsRealtime : public YieldInstruction {
public:
    explicit WaitForSecondsRealtime(double seconds);
    double Seconds() const { return m_seconds; }

private:
    double m_seconds;
};

// A predicate a wait may take: a named one, a std::function, or a temporary whose destruction does nothing (see the
// NOTE above: a temporary closure that owns something would be released twice inside a co_yield).
template <class F>
concept YieldPredicate = std::constructible_from<std::function<bool()>, F> &&
    (std::is_lvalue_reference_v<F> || std::same_as<std::remove_cvref_t<F>, std::function<bool()>> ||
     std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

// Waits until `predicate` returns true. Throws std::invalid_argument for an empty predicate.
class WaitUntil : public YieldInstruction {
public:
    template <YieldPredicate F> explicit WaitUntil(F&& p) : WaitUntil(std::function<bool()>(std::forward<F>(p)), 0) {}
    std::function<bool()> predicate;

private:
    WaitUntil(std::function<bool()> p, int);
};

// Waits while `predicate` returns true. Throws std::invalid_argument for an empty predicate.
class WaitWhile : public YieldInstruction {
public:
    template <YieldPredicate F> explicit WaitWhile(F&& p) : WaitWhile(std::function<bool()>(std::forward<F>(p)), 0) {}
    std::function<bool()> predicate;

private:
    WaitWhile(std::function<bool()> p, int);
};

// A wait of its own: KeepWaiting() is polled once per frame until it returns false.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool KeepWaiting() = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct YieldAwaiter {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        // A nested routine's exception surfaces here, in its parent.
        void await_resume() const;
    };

    struct promise_type {
        std::function<bool()> due; // the current wait; empty for "next frame"
        Handle nested;             // a nested routine to run before resuming
        std::exception_ptr error;  // escaped this routine
        std::exception_ptr nestedError;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        YieldAwaiter yield_value(std::nullptr_t);
        YieldAwaiter yield_value(NextFrameInstruction);
        YieldAwaiter yield_value(const WaitForSeconds& wait);
        YieldAwaiter yield_value(const WaitForSecondsRealtime& wait);
        YieldAwaiter yield_value(WaitUntil wait);
        YieldAwaiter yield_value(WaitWhile wait);
        YieldAwaiter yield_value(std::shared_ptr<AsyncOperation> operation);
        YieldAwaiter yield_value(std::shared_ptr<CustomYieldInstruction> instruction);
        template <class Op>
        requires std::derived_from<Op, AsyncOperation> &&(!std::same_as<Op, AsyncOperation>)YieldAwaiter
            yield_value(std::shared_ptr<Op> operation) {
            return yield_value(std::shared_ptr<AsyncOperation>(std::move(operation)));
        }
        template <class I>
        requires std::derived_from<I, CustomYieldInstruction> &&(!std::same_as<I, CustomYieldInstruction>)YieldAwaiter
            yield_value(std::shared_ptr<I> instruction) {
            return yield_value(std::shared_ptr<CustomYieldInstruction>(std::move(instruction)));
        }
        YieldAwaiter yield_value(Routine&& nestedRoutine);

        // Routines wait only through co_yield: resuming from elsewhere would bypass the owner checks.
        template <class U> void await_transform(U&&) = delete;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine never started is destroyed unrun.
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_handle); }
    // Gives up the frame (for StartRoutine and nesting).
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// Names one started routine. An empty handle names none.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(int id) : m_id(id) {}
    int Id() const { return m_id; }
    bool IsValid() const { return m_id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    int m_id = 0;
};

// Starts `routine` on `owner` and runs it up to its first yield. Throws std::invalid_argument for a null owner or
// an empty routine, std::logic_error off the main thread or without an engine. An owner that is destroyed or whose
// scene object is inactive is refused with an error log line and an empty handle (the routine does not run).
// A routine that ends before its first yield still gets a (no longer running) handle.
RoutineHandle StartRoutine(std::shared_ptr<Behaviour> owner, Routine routine);
RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
// Stops the routine; nothing happens for an empty, ended or foreign handle.
void StopRoutine(const RoutineHandle& handle);
// Stops every routine started on `owner`.
void StopAllRoutines(const Behaviour& owner);
void StopAllRoutines(const std::shared_ptr<Behaviour>& owner);
// True while the routine has not ended.
bool IsRoutineRunning(const RoutineHandle& handle);
// True while some routine started on `owner` has not ended.
bool HasRunningRoutines(const Behaviour& owner);

namespace detail {

// A started routine: the stack of frames (outermost first) and who owns it. Main thread only.
struct RoutineEntry {
    int id = 0;
    std::weak_ptr<Behaviour> owner;
    const Behaviour* ownerKey = nullptr;
    std::vector<Routine::Handle> stack;
    std::int64_t stamp = 0; // wait stamp of the current yield
    bool running = false;   // a frame of it is executing
    bool stopped = false;

    RoutineEntry() = default;
    RoutineEntry(const RoutineEntry&) = delete;
    RoutineEntry& operator=(const RoutineEntry&) = delete;
    ~RoutineEntry() { DestroyFrames(); }
    void DestroyFrames();
};

} // namespace detail
} // namespace Platform
