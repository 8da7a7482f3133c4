/*
 * Steps the player loop and owns the order in which a frame's work happens: queued notices, time,
 * the phases, then deferred destroys. Behaviour callbacks and loop systems run under
 * detail::Guarded, over a detail::WalkCopy of their list, so a callback may change the list being
 * walked. The running engine is held in one atomic pointer, claimed first in the constructor and
 * released last in the destructor; the free functions in detail reach the state through it.
 * Notices raised on the main thread run at once, while those from other threads wait under a mutex
 * for the next Step.
 */
#include "platform/engine/Engine.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/CallStack.h"
#include "platform/engine/EngineLogFrames.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

constexpr const char* kSecondEngine = "Only one Platform::Engine may exist at a time";
constexpr const char* kNestedStep = "Engine::Step was called from inside a frame";
// With a fixed step of 0.02 and 0.01999995 accumulated, the sum with this tolerance passes 0.02,
// so the step runs in this frame instead of slipping to the next.
constexpr double kFixedStepTolerance = 1e-7; // float frame times summed in double
constexpr double kDueTolerance = 1e-6;

struct QuitSave {
    const char* name;
    std::function<void()> save;
};

// Added during static initialisation; read on the main thread at quit.
std::vector<QuitSave>& QuitSaves() {
    // Built on first use, so a store in another .cpp can register during static initialisation
    // whatever order the files are initialised in.
    static std::vector<QuitSave> saves;
    return saves;
}

// Written by the engine's constructor and destructor (main thread); read from any thread.
std::atomic<Engine*> s_current{nullptr};

template <class F> void ForEachLiveBehaviour(detail::EngineState& state, F&& call) {
    detail::WalkCopy<std::shared_ptr<Behaviour>> behaviours(state.behaviourWalk, state.behaviours);
    for (auto& b : behaviours) {
        // Checked as the walk reaches the behaviour, because an earlier callback may have
        // destroyed it. Whether the behaviour is enabled is not asked: a disabled one on an active
        // object still hears focus, pause and quit.
        if (b->IsDestroyed() || !detail::Access::Awoken(*b))
            continue;
        auto owner = b->GetSceneObject();
        if (owner && owner->ActiveInHierarchy())
            detail::Guarded([&] { call(*b); });
    }
}

void RunPhase(detail::EngineState& state, PlayerLoopPhase phase, const std::function<void()>& engineWork) {
    // as it is when the phase starts
    detail::WalkCopy<std::shared_ptr<detail::LoopSystem>> systems(state.systemWalk,
                                                                  state.systems[static_cast<std::size_t>(phase)]);
    for (auto& s : systems) {
        // The engine's own work is an entry in the phase's list, so its place there decides which
        // systems run before and after it. Phases without such work pass nullptr and the entry
        // does nothing.
        if (s->engineWork) {
            if (engineWork)
                engineWork();
        } else if (s->live) {
            detail::Guarded(s->fn);
        }
    }
}

template <class F> void ForEachUpdating(detail::EngineState& state, F&& call) {
    detail::WalkCopy<std::shared_ptr<Behaviour>> behaviours(state.behaviourWalk, state.behaviours);
    // Started and active are tested just before the call, so a behaviour switched off by an
    // earlier one in this walk is skipped.
    for (auto& b : behaviours)
        if (detail::Access::Started(*b) && b->IsActiveAndEnabled())
            detail::Guarded([&] { call(*b); });
}

// Works through the queue from the front and stops at the first request that may not activate yet.
// A held request reports 0.9 once, then is asked again in each later frame.
void ProcessSceneRequests(detail::EngineState& state) {
    while (!state.sceneRequests.empty()) {
        auto& request = state.sceneRequests.front();
        if (!request.reported) {
            request.reported = true;
            detail::Guarded([&] { request.hooks.setProgress(0.9f); });
        }
        // Starts as true, so an allowActivation hook that raises lets the request go ahead instead
        // of blocking the queue.
        bool allow = true;
        detail::Guarded([&] { allow = request.hooks.allowActivation(); });
        if (!allow)
            return; // held until activation is allowed; later requests wait behind it
        // Taken off the queue before the scene work, so callbacks that queue more requests find it
        // gone. After pop_front the reference `request` is dangling; use `done` from here on.
        auto done = std::move(request);
        state.sceneRequests.pop_front();
        if (done.load) {
            SceneManager::LoadScene(done.name, done.mode);
        } else if (done.handle != 0) {
            // The scene may have gone since the request was made. Then there is nothing to unload,
            // but the request still reports 1.0 and completes.
            if (Scene* scene = SceneManager::GetSceneByHandle(done.handle))
                SceneManager::UnloadScene(*scene);
        } else {
            SceneManager::UnloadScene(done.name);
        }
        detail::Guarded([&] { done.hooks.setProgress(1.0f); });
        detail::Guarded([&] { done.hooks.complete(); });
    }
}

void ProcessDeferredDestroys(detail::EngineState& state) {
    // Destroy callbacks may ask for more destroys; those due now go in the same frame.
    for (int round = 0; round < 16 && !state.pendingDestroys.empty(); ++round) {
        double now = Time::TimeSinceStart();
        // Due objects are moved to their own list first, because destroying them can add to
        // pendingDestroys. After 16 rounds whatever is left waits for the next frame, so destroys
        // that keep asking for more cannot hang this one.
        std::vector<std::shared_ptr<Object>> due;
        std::erase_if(state.pendingDestroys, [&](const detail::PendingDestroy& p) {
            if (p.dueTime > now + kDueTolerance)
                return false;
            due.push_back(p.object);
            return true;
        });
        if (due.empty())
            return;
        for (auto& object : due)
            detail::DestroyNow(object);
    }
}

} // namespace

namespace detail {

EngineState* TryState() {
    auto* engine = s_current.load();
    return engine ? &engine->State() : nullptr;
}

EngineState& State(const char* what) {
    auto* state = TryState();
    if (!state)
        throw std::logic_error(std::string(what) + " needs a Platform::Engine");
    return *state;
}

} // namespace detail

Engine::Engine(EngineOptions options) : m_state(std::make_unique<detail::EngineState>()) {
    Engine* expected = nullptr;
    // The exchange succeeds for just one engine. When it fails, the constructor throws before
    // touching shared state, and since the destructor does not run for a half-built object, the
    // first engine stays current.
    if (!s_current.compare_exchange_strong(expected, this))
        throw std::logic_error(kSecondEngine);
    auto& state = *m_state;
    if (options.targetFrameRate <= 0)
        options.targetFrameRate = 60;
    state.options = std::move(options);
    state.startTime = std::chrono::steady_clock::now();
    detail::InitPlayerLoop(state);
    Application::Configure(state.options.app);
    detail::SetMainThread(std::this_thread::get_id());
    detail::ResetTime(state.options.manualClock, state.startTime);
    // The three scenes take handles in this order, but just the first joins loadedScenes; the
    // other two are held apart from it.
    state.loadedScenes.push_back(std::make_unique<Scene>(state.options.firstSceneName, state.nextSceneHandle++));
    state.activeScene = state.loadedScenes.back().get();
    state.dontDestroyScene =
        std::make_unique<Scene>(SceneManager::kDontDestroyOnLoadSceneName, state.nextSceneHandle++);
    state.templateScene = std::make_unique<Scene>(SceneObject::kTemplateSceneName, state.nextSceneHandle++);
    detail::Access::Loaded(*state.templateScene) = false;
    state.logSinkId = Log::AddSink([](const LogEntry& entry) {
        thread_local bool raising = false;
        // Main thread first (the list is main-thread state); nobody listening: no call stack to take.
        if (raising || !IsMainThread() || (logMessageReceived.Empty() && EngineLogFrames::received.Empty()))
            return;
        raising = true;
        const bool withStack = entry.level == LogLevel::Error || entry.level == LogLevel::Exception;
        // One walk of the stack; named here only when a listener wants the text.
        const CallStack::Frames frames = withStack ? CallStack::Capture(1) : CallStack::Frames();
        if (!logMessageReceived.Empty())
            logMessageReceived.Invoke(entry.message, CallStack::Text(frames), entry.level);
        EngineLogFrames::received.Invoke(entry.message, frames, entry.level);
        raising = false;
    });
}

Engine::~Engine() {
    // The sink goes first, so messages logged during the teardown no longer reach the log
    // listeners.
    Log::RemoveSink(m_state->logSinkId);
    logMessageReceived.Clear();
    EngineLogFrames::received.Clear();
    detail::DestroyAllSilently(*m_state);
    for (auto& list : m_state->systems) {
        for (auto& s : list)
            s->live = false;
        list.clear();
    }
    // These lists are static and outlive the engine. Left filled, they would call this engine's
    // listeners from the next one.
    lowMemory.Clear();
    deepLinkActivated.Clear();
    focusChanged.Clear();
    pauseChanged.Clear();
    quitting.Clear();
    SceneManager::sceneLoaded.Clear();
    SceneManager::sceneUnloaded.Clear();
    SceneManager::activeSceneChanged.Clear();
    detail::ResetTime(true, std::chrono::steady_clock::now());
    detail::SetMainThread(std::thread::id{});
    // Last, so code that asks for the state during the teardown still finds it and no second
    // engine can start before it is done.
    s_current.store(nullptr);
}

Engine* Engine::Current() {
    return s_current.load();
}
const EngineOptions& Engine::Options() const {
    return m_state->options;
}
void Engine::SetTargetFrameRate(int framesPerSecond) {
    m_state->options.targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 60;
}
bool Engine::InFrame() const {
    return m_state->inFrame;
}

void Engine::Step(float deltaTime) {
    RequireMainThread("Engine::Step");
    if (!std::isfinite(deltaTime) || deltaTime < 0)
        throw std::invalid_argument("Engine::Step: the frame time must be finite and >= 0");
    auto& state = *m_state;
    if (state.inFrame)
        throw std::logic_error(kNestedStep);
    state.inFrame = true;
    // Clears the frame flags on the way out even when an exception leaves Step; otherwise later
    // steps would be refused as nested.
    struct EndFrame {
        detail::EngineState& state;
        ~EndFrame() {
            state.inFrame = false;
            detail::SetInFixedStep(false, Time::FixedTime());
        }
    } endFrame{state};

    DrainNotices();
    detail::BeginFrameTime(deltaTime);
    RunPhase(state, PlayerLoopPhase::Initialization, nullptr);
    ProcessSceneRequests(state);
    RunPhase(state, PlayerLoopPhase::EarlyUpdate, nullptr);

    // Read once per frame, so a change made by a callback counts from the next frame. With a step
    // of 0.02, an empty accumulator and a delta of 0.05, two fixed steps run and 0.01 is carried
    // over.
    const double fixedStep = Time::FixedDeltaTime();
    state.fixedAccumulator += Time::DeltaTime();
    double fixedTime = Time::FixedTime();
    while (state.fixedAccumulator + kFixedStepTolerance >= fixedStep) {
        // The tolerance can let a step run slightly early; the clamp keeps the remainder from
        // going negative.
        state.fixedAccumulator = std::max(0.0, state.fixedAccumulator - fixedStep);
        fixedTime += fixedStep;
        detail::SetInFixedStep(true, fixedTime);
        RunPhase(state, PlayerLoopPhase::FixedUpdate, [&] {
            // Pending starts run here as well as in Update, so a behaviour is started before its
            // first FixedUpdate. A frame without fixed steps leaves them to Update.
            detail::RunPendingStarts(state);
            ForEachUpdating(state, [](Behaviour& b) { b.FixedUpdate(); });
        });
        detail::SetInFixedStep(false, fixedTime);
    }

    RunPhase(state, PlayerLoopPhase::PreUpdate, nullptr);
    RunPhase(state, PlayerLoopPhase::Update, [&] {
        detail::RunPendingStarts(state);
        ForEachUpdating(state, [](Behaviour& b) { b.Update(); });
    });
    RunPhase(state, PlayerLoopPhase::PreLateUpdate,
             [&] { ForEachUpdating(state, [](Behaviour& b) { b.LateUpdate(); }); });
    RunPhase(state, PlayerLoopPhase::PostLateUpdate, nullptr);
    ProcessDeferredDestroys(state);
    detail::EndFrameTime();
}

void Engine::RunFrames(int count, float deltaTime) {
    // Unlike RunFor, this does not stop when a quit is requested.
    for (int i = 0; i < count; ++i)
        Step(deltaTime);
}

void Engine::RunFor(double seconds) {
    auto& state = *m_state;
    // Read once, so a new target rate set during the run takes effect with the next RunFor.
    const double frame = 1.0 / state.options.targetFrameRate;
    if (state.options.manualClock) {
        // The small margin keeps rounding in the sum from adding a frame. A part frame is run
        // whole: 0.02 seconds at 60 frames per second takes two steps.
        for (double done = 0; done + 1e-9 < seconds && !state.quitRequested; done += frame)
            Step(static_cast<float>(frame));
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto last = start;
    auto next = start;
    while (!state.quitRequested) {
        auto now = Clock::now();
        if (now >= end)
            break;
        // The delta spans from the start of the previous frame to the start of this one, so the
        // first is close to zero.
        Step(std::chrono::duration<float>(now - last).count());
        last = now;
        next += period;
        if (next < Clock::now())
            next = Clock::now(); // a slow frame does not make the next ones rush
        std::this_thread::sleep_until(std::min(next, end));
    }
}

bool Engine::RunUntil(const std::function<bool()>& condition, int maxFrames, float deltaTime) {
    // With maxFrames 0 the condition is still checked once and no frame runs.
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        Step(deltaTime);
    }
    return condition();
}

void Engine::Deliver(std::function<void()> notice) {
    // Runs at once, even inside a frame, and an exception reaches the caller; a queued notice runs
    // under Guarded instead.
    if (IsMainThread()) {
        notice();
        return;
    }
    std::lock_guard lock(m_state->noticeMutex); // hand-off: notice thread -> main thread (next frame)
    m_state->notices.push_back(std::move(notice));
}

void Engine::DrainNotices() {
    std::vector<std::function<void()>> notices;
    {
        std::lock_guard lock(m_state->noticeMutex);
        // Swapped out so the notices run without the lock. Those queued meanwhile wait for the
        // next frame.
        notices.swap(m_state->notices);
    }
    for (auto& notice : notices)
        detail::Guarded(notice);
}

void Engine::AdvanceRealtime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("Engine::AdvanceRealtime: the time must be finite and >= 0");
    if (!m_state->options.manualClock)
        throw std::logic_error("Engine::AdvanceRealtime: only on the manual clock");
    detail::AdvanceManualRealtime(seconds);
}

void Engine::SetFocus(bool hasFocus) {
    Deliver([this, hasFocus] {
        Application::SetFocused(hasFocus);
        ForEachLiveBehaviour(*m_state, [hasFocus](Behaviour& b) { b.OnApplicationFocus(hasFocus); });
        focusChanged.Invoke(hasFocus);
    });
}

void Engine::SetPause(bool paused) {
    Deliver([this, paused] {
        Application::SetPaused(paused);
        ForEachLiveBehaviour(*m_state, [paused](Behaviour& b) { b.OnApplicationPause(paused); });
        pauseChanged.Invoke(paused);
    });
}

void Engine::Quit() {
    Deliver([this] {
        // Tested inside the notice, so several queued quits still act once. The flag is set before
        // the callbacks, so a Quit from OnApplicationQuit returns at once.
        if (m_state->quitRequested)
            return;
        m_state->quitRequested = true;
        ForEachLiveBehaviour(*m_state, [](Behaviour& b) { b.OnApplicationQuit(); });
        quitting.Invoke();
        Application::SetQuitting(true);
        for (const QuitSave& save : QuitSaves())
            detail::Guarded(save.save);
    });
}

bool Engine::AddQuitSave(const char* name, std::function<void()> save) {
    if (save)
        QuitSaves().push_back({name, std::move(save)});
    // True even for an empty save, which is ignored; the result lets a namespace-scope constant do
    // the registering.
    return true;
}

bool Engine::IsQuitRequested() const {
    return m_state->quitRequested;
}

void Engine::RaiseLowMemory() {
    Deliver([] { lowMemory.Invoke(); });
}

void Engine::RaiseDeepLink(std::string url) {
    Deliver([this, url = std::move(url)] {
        // Stored before the event, so a listener that reads AbsoluteURL sees the new address.
        m_state->absoluteUrl = url;
        deepLinkActivated.Invoke(url);
    });
}

const std::string& Engine::AbsoluteURL() const {
    return m_state->absoluteUrl;
}

} // namespace Platform
