// framework/core/kernel/VorexCore.h
//
// VorexCore — the framework's one engine-side hub. It owns the per-frame, late-frame and fixed-step
// callback lists, the focus, pause and quit notices, and the two main-thread task queues through which
// worker threads hand work back to the main thread.
//
// Threads: AddMainThreadTask (both forms) may be called from any thread; everything else belongs to the
// main thread. The hub is created by the first Instance() on the main thread; afterwards Instance() from
// another thread returns it and creates nothing.
#pragma once
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "framework/core/base/CallbackWalkList.h"
#include "framework/core/base/Delegate.h"
#include "framework/core/base/MpscQueue.h"
#include "platform/engine/Behaviour.h"

namespace Vorex::Core {

// One task with an argument for the main thread: running it calls action(state).
struct MainThreadStateTask {
    std::function<void(const std::any&)> action;
    std::any state;
    void Run() const { action(state); }
};

class VorexCore : public Platform::Behaviour {
public:
    static constexpr const char* kSceneObjectName = "VorexCore";
    static constexpr const char* kQuitMessage = "Application Is Quit, Can Not CreateInstance";
    static constexpr const char* kLogFormatPrefix = "#Vorex# ";

    // The hub, created on first use (main thread). Raises "Application Is Quit, Can Not CreateInstance"
    // once the application has quit.
    static VorexCore& Instance();
    static std::shared_ptr<VorexCore> InstancePtr();
    static bool IsApplicationQuit();
    // The engine's play-mode state (Platform::Application::IsPlaying).
    static bool IsPlaying();
    // Writes "#Vorex# " + msg to the engine's information log.
    static void Log(std::string_view msg);
    // Does nothing (kept for callers that pass a tag).
    static void Log(std::string_view tag, std::string_view msg);

    std::int32_t MainThreadID() const { return m_mainThreadId; }

    void RegisterUpdate(const Action& callback) { m_updateList.Register(callback); }
    void UnRegisterUpdate(const Action& callback) { m_updateList.UnRegister(callback); }
    void RegisterLateUpdate(const Action& callback) { m_lateUpdateList.Register(callback); }
    void UnRegisterLateUpdate(const Action& callback) { m_lateUpdateList.UnRegister(callback); }
    void RegisterFixedUpdate(const Action& callback) { m_fixedUpdateList.Register(callback); }
    void UnRegisterFixedUpdate(const Action& callback) { m_fixedUpdateList.UnRegister(callback); }
    void RegisterOnApplicationQuit(const Action& callback) { m_quitList.Register(callback); }
    void UnRegisterOnApplicationQuit(const Action& callback) { m_quitList.UnRegister(callback); }
    void RegisterOnApplicationPause(const ActionOf<bool>& callback) { m_pauseList.Register(callback); }
    void UnRegisterOnApplicationPause(const ActionOf<bool>& callback) { m_pauseList.UnRegister(callback); }
    void RegisterOnApplicationFocus(const ActionOf<bool>& callback) { m_focusList.Register(callback); }
    void UnRegisterOnApplicationFocus(const ActionOf<bool>& callback) { m_focusList.UnRegister(callback); }

    // Any thread. The task runs on the main thread during the next frame update (or the current one,
    // if its drain has not finished).
    void AddMainThreadTask(std::function<void()> action);
    void AddMainThreadTask(std::function<void(const std::any&)> action, std::any param);

    bool IsQuitRegistered(const Action& callback) const { return m_quitList.Contains(callback); }

    // Drops the hub and the quit flag so a test can start over. Tests only.
    static void ResetForTests();

    // Engine callbacks.
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

private:
    void DrainMainThreadTasks();

    std::int32_t m_mainThreadId = 0;
    CallbackWalkList<void()> m_updateList;
    CallbackWalkList<void()> m_lateUpdateList;
    CallbackWalkList<void()> m_fixedUpdateList;
    CallbackWalkList<void()> m_quitList;
    CallbackWalkList<void(bool)> m_pauseList;
    CallbackWalkList<void(bool)> m_focusList;
    MpscQueue<std::function<void()>> m_mainThreadTasks;
    MpscQueue<MainThreadStateTask> m_mainThreadStateTasks;
};

} // namespace Vorex::Core
