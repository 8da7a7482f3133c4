// framework/core/kernel/Timer.h
//
// Timer — one callback on the engine's frame time (scaled seconds since start). Created disarmed by
// Timers::Create; Start(t) arms it t seconds from now; Update fires it once the frame time reaches the trigger
// time. A looping timer re-arms for another interval from the frame in which it fired (late frames push the
// schedule back, no catching up). While waiting, the time callback receives now - trigger time (negative).
// A firing timer with the release flag asks to be removed, looping or not.
// Threads: main thread only.
#pragma once
#include <functional>
#include <limits>

namespace Vorex::Core {

class Timer {
public:
    using Callback = std::function<void()>;
    using CallbackWithTime = std::function<void(float timeValue)>;

    static constexpr double kDisarmed = std::numeric_limits<float>::max();

    Timer(Callback callback, bool loop, CallbackWithTime callbackWithTime, bool releaseAfterStop)
        : m_releaseAfterStop(releaseAfterStop), m_loop(loop), m_callback(std::move(callback)),
          m_callbackWithTime(std::move(callbackWithTime)) {}

    // Arms the timer `triggleTime` seconds after the current frame time.
    void Start(float triggleTime);
    // Disarms it and clears the loop and release flags; the timer stays listed until destroyed.
    void Stop();
    // Fires or reports the time left; true when the timer asks to be removed.
    bool Update();

    double NextTriggerTime() const { return m_nextTriggerTime; }
    bool IsLoop() const { return m_loop; }
    bool ReleaseAfterStop() const { return m_releaseAfterStop; }
    float Interval() const { return m_interval; }

private:
    double m_nextTriggerTime = kDisarmed; // frame time of the next firing
    bool m_releaseAfterStop;
    bool m_loop;
    float m_interval = 0;
    Callback m_callback;
    CallbackWithTime m_callbackWithTime;
};

} // namespace Vorex::Core
