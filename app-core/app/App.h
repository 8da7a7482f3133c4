// app-core/app/App.h
//
// App<T> — the root of the application core for the hot-loaded game. The game derives T from App<T> and makes its
// one application with App<T>::Create(rootObject, report, ...), which
// 1. refuses a second application while one exists ("app has created !!"; only the disposed flag and the main
//    thread are set),
// 2. constructs T, makes it current, lets the player run in the background and sets up the game loop with the
//    reporter as the sink of its exceptions,
// 3. keeps the root object alive across scene loads with an App component on it, makes the start-up list, calls
//    OnAppInit with the types of appExeuteAssembly (where the game adds its start-up items), subscribes the hooks
//    to the engine's focus, quitting (DestroyApp), low-memory and the component's pause events,
// 4. calls OnAppStart at once when no start-up item was added, else starts the list: CompleteStartupItem after each
//    item, OnAppStart after the last one.
// An exception in step 3 or 4 goes to the reporter (dropped without one) and skips the rest; the application stays
// current. The hooks are virtual, so they run from Create rather than from the base's constructor, where T does not
// exist yet. Create returns the current application, null when it was destroyed during its own start. When the game
// loop cannot be set up (no engine), Create raises that error and no application is current.
// DestroyApp disposes the current application (unsubscribes, disposes the waiting start-up items, OnApplicationQuit,
// GameLoop::Dispose) and destroys it; a new one may then be made.
// The component keeps the name App in its own namespace (Components), since App<T> holds the name here.
// Threads: main thread only; only the pause event's handler list is shared, and it changes lock-free.
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "app-core/app/BlockList.h"
#include "app-core/app/BugReport.h"
#include "app-core/app/GameLoop.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/process/ProcessReset.h"
#include "platform/reflection/TypeRegistry.h"

namespace OrbCore {

namespace Components {

// Raises onApplicationPaused with true on pause and false on resume when any handler is attached.
class App : public Platform::Behaviour {
public:
    using Handler = std::function<void(bool paused)>;
    // Returns an id (> 0) for the removal; an empty handler is refused with 0.
    int AddOnApplicationPaused(Handler handler);
    bool RemoveOnApplicationPaused(int id);
    void OnApplicationPause(bool paused) override;

private:
    using Handlers = std::vector<std::pair<int, Handler>>;
    // Replaced whole by compare-exchange, so adding and removing never block a raise.
    std::atomic<std::shared_ptr<const Handlers>> m_handlers{std::make_shared<const Handlers>()};
    std::atomic<int> m_nextId{1};
};

} // namespace Components

class AppBase {
public:
    static constexpr const char* kAppCreated = "app has created !!";

    virtual ~AppBase() = default;
    // True once the application is disposed, false once one is made.
    static bool disposed();
    virtual void Dispose() = 0;

protected:
    static void SetDisposed(bool value);
};

template <class T> class App : public AppBase {
public:
    using Types = std::vector<const Platform::Reflection::Type*>;

    template <class... A>
    static T* Create(std::shared_ptr<Platform::SceneObject> rootObject, std::shared_ptr<BugReport> report,
                     A&&... args) {
        // One registration per application type, on its first Create (main thread).
        [[maybe_unused]] static const bool resetRegistered =
            Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "App", [] {
                // Disposed, so no engine event keeps a handler of a destroyed application.
                DestroyApp();
                _bugReport.reset();
                _mainThread = {};
            });
        SetDisposed(false);
        _mainThread = std::this_thread::get_id();
        if (_curAppInstance)
            throw std::logic_error(kAppCreated);
        auto app = std::make_unique<T>(std::forward<A>(args)...);
        T* self = app.get();
        _bugReport = std::move(report);
        _curAppInstance = std::move(app);
        Platform::Application::SetRunInBackground(true);
        try {
            GameLoop::SetupLoop(_bugReport);
        } catch (...) {
            _curAppInstance.reset(); // no loop (no engine): no half-made application stays current
            throw;
        }
        self->_rootSceneObject = std::move(rootObject);
        self->StartUp();
        return Instance();
    }

    static T* Instance() { return dynamic_cast<T*>(_curAppInstance.get()); }
    static const std::shared_ptr<BugReport>& bugReport() { return _bugReport; }
    static std::thread::id mainThread() { return _mainThread; }

    static void DestroyApp() {
        if (!_curAppInstance)
            return;
        _curAppInstance->Dispose();
        // Released after the field is cleared, so a hook run by the destructor finds no application.
        std::unique_ptr<AppBase> gone = std::move(_curAppInstance);
        _curAppInstance.reset();
    }

    const std::shared_ptr<Platform::SceneObject>& rootObject() const { return _rootSceneObject; }
    const std::shared_ptr<Components::App>& appComponent() const { return _appComponent; }
    // The start-up list; null once disposed.
    BlockList* startUpQueue() const { return _startUpQueue.get(); }

    void AddInitItem(std::shared_ptr<IBlockItem> item) {
        if (_startUpQueue)
            _startUpQueue->Add(std::move(item), true);
    }
    void AppStart() { OnAppStart(); }

    void Dispose() override {
        SetDisposed(true);
        Platform::Engine::lowMemory.Remove(std::exchange(_lowMemoryId, 0));
        Platform::Engine::quitting.Remove(std::exchange(_quittingId, 0));
        Platform::Engine::focusChanged.Remove(std::exchange(_focusId, 0));
        if (_appComponent)
            _appComponent->RemoveOnApplicationPaused(std::exchange(_pauseId, 0));
        if (_startUpQueue) {
            _startUpQueue->Dispsose();
            _startUpQueue.reset();
        }
        OnApplicationQuit();
        GameLoop::Dispose();
    }

protected:
    App() = default;

    // The code module whose types OnAppInit gets; null gives none.
    virtual const Platform::Reflection::RegisteredModule* appExeuteAssembly() const = 0;
    virtual void OnAppInit(const Types& appTypes) = 0;
    virtual void CompleteStartupItem(const std::shared_ptr<IBlockItem>& item, int useTime) = 0;
    virtual void OnAppStart() = 0;
    virtual void OnApplicationQuit() = 0;
    virtual void OnFocusChanged(bool focused) = 0;
    virtual void OnLowMemory() = 0;
    virtual void OnApplicationPaused(bool paused) = 0;

private:
    void StartUp() {
        try {
            Platform::Object::DontDestroyOnLoad(_rootSceneObject);
            _appComponent = _rootSceneObject->AddComponent<Components::App>();
            _startUpQueue = std::make_unique<BlockList>();
            const auto* module = appExeuteAssembly();
            OnAppInit(module ? module->Types() : Types{});
            _focusId = Platform::Engine::focusChanged.Add([this](bool focused) { OnFocusChanged(focused); });
            _quittingId = Platform::Engine::quitting.Add([] { DestroyApp(); });
            _lowMemoryId = Platform::Engine::lowMemory.Add([this] { OnLowMemory(); });
            _pauseId = _appComponent->AddOnApplicationPaused([this](bool paused) { OnApplicationPaused(paused); });
            if (_startUpQueue->totalCount() < 1)
                AppStart();
            else
                _startUpQueue->Start([this] { AppStart(); },
                                     [this](const std::shared_ptr<IBlockItem>& item, std::int32_t useTime) {
                                         CompleteStartupItem(item, useTime);
                                     });
        } catch (const std::exception& e) {
            if (_bugReport)
                _bugReport->ReportException(e);
        }
    }

    static inline std::unique_ptr<AppBase> _curAppInstance;
    static inline std::thread::id _mainThread;
    static inline std::shared_ptr<BugReport> _bugReport;

    std::unique_ptr<BlockList> _startUpQueue;
    std::shared_ptr<Platform::SceneObject> _rootSceneObject;
    std::shared_ptr<Components::App> _appComponent;
    int _focusId = 0;
    int _quittingId = 0;
    int _lowMemoryId = 0;
    int _pauseId = 0;
};

} // namespace OrbCore
