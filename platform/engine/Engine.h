// platform/engine/Engine.h
//
// Engine — owns the engine state (scene objects, scenes, the player loop, time) and steps frames. The thread
// that constructs it is the main thread; only one engine exists at a time (a second constructor throws
// std::logic_error). Its destructor tears everything down without calling behaviour callbacks (objects
// are marked destroyed silently, loop systems and event lists are cleared), so a test makes one per test.
//
// A frame (Step): queued cross-thread notices; time; Initialization; EarlyUpdate (queued scene requests,
// then systems); FixedUpdate steps; PreUpdate; Update (behaviour Start, then Update, then back systems);
// PreLateUpdate (LateUpdate); PostLateUpdate; deferred destroys; frame count + 1.
//
// Application notices (SetFocus, SetPause, Quit, RaiseLowMemory, RaiseDeepLink) go first to the
// behaviours (focus, pause, quit), then to the matching event list. Called from another thread, a notice
// is queued and delivered at the start of the next frame on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/CallbackList.h"
#include "platform/log/Log.h"

namespace Platform {

namespace detail {
struct EngineState;
}

struct EngineOptions {
    ApplicationConfig app;
    // Manual clock (tests): real time advances only with Step. Otherwise the wall clock.
    bool manualClock = true;
    // Name of the scene that exists from the start (active).
    std::string firstSceneName = "Main";
    // Frame rate RunFor aims at (and the frame time it steps with on the manual clock).
    int targetFrameRate = 60;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    const EngineOptions& Options() const;
    // The frame rate RunFor aims at from now on; 0 or below gives 60.
    void SetTargetFrameRate(int framesPerSecond);

    // One frame of `deltaTime` unscaled seconds (>= 0 and finite, else std::invalid_argument). Calling it
    // from inside a frame throws std::logic_error.
    void Step(float deltaTime);
    void RunFrames(int count, float deltaTime);
    // Runs frames for `seconds`: on the wall clock, paced at the target frame rate with measured deltas; on
    // the manual clock, frames of 1/targetFrameRate until `seconds` of stepped time. Stops early on Quit.
    void RunFor(double seconds);
    // Steps until `condition` holds (checked before each frame and after the last), at most `maxFrames`
    // frames. Returns whether it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames, float deltaTime);
    bool InFrame() const;
    // Manual clock: real time (Time::RealtimeSinceStartup) moves on by `seconds` now, inside or between frames,
    // as slow work within a frame would make it; frame and game times stay. Negative or not finite:
    // std::invalid_argument; on the wall clock: std::logic_error.
    void AdvanceRealtime(double seconds);

    void SetFocus(bool hasFocus);
    void SetPause(bool paused);
    // OnApplicationQuit on every live behaviour, the quitting list, Application quitting, then the quit saves
    // (AddQuitSave). Once only.
    void Quit();
    bool IsQuitRequested() const;
    void RaiseLowMemory();
    // Remembers `url` (AbsoluteURL) and raises deepLinkActivated.
    void RaiseDeepLink(std::string url);
    const std::string& AbsoluteURL() const;

    static inline CallbackList<> lowMemory;
    static inline CallbackList<const std::string&> deepLinkActivated;
    static inline CallbackList<bool> focusChanged;
    static inline CallbackList<bool> pauseChanged;
    static inline CallbackList<> quitting;
    // Every message logged on the main thread while the engine lives: its text, the call stack where it was
    // logged (errors and exceptions; empty for the other levels) and its level. Messages logged by a callback
    // of this event are not raised again.
    static inline CallbackList<const std::string&, const std::string&, LogLevel> logMessageReceived;

    // A store the engine writes when the application quits, as the real engine saves its stored preferences
    // then. The saves live for the process (engines come and go in tests) and run in the order added, each
    // guarded: one that raises is logged at exception level and the others still run. Register at namespace
    // scope of the store's .cpp.
    static bool AddQuitSave(const char* name, std::function<void()> save);

    detail::EngineState& State() { return *m_state; }

private:
    void Deliver(std::function<void()> notice);
    void DrainNotices();
    std::unique_ptr<detail::EngineState> m_state;
};

} // namespace Platform
