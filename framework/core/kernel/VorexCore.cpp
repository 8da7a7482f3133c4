#include "framework/core/kernel/VorexCore.h"

#include <exception>
#include <string>

#include "framework/core/base/ManagedThread.h"
#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

// Written on the main thread (creation, quit); read from any thread by AddMainThreadTask callers.
std::atomic<std::shared_ptr<VorexCore>> s_instance;
std::atomic<bool> s_isApplicationQuit{false};

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "VorexCore", [] { VorexCore::ResetForTests(); });

bool IsLive(const std::shared_ptr<VorexCore>& hub) {
    if (!hub || hub->IsDestroyed())
        return false;
    auto owner = hub->GetSceneObject();
    return owner && !owner->IsDestroyed();
}

} // namespace

std::shared_ptr<VorexCore> VorexCore::InstancePtr() {
    auto hub = s_instance.load();
    if (IsLive(hub))
        return hub;
    if (s_isApplicationQuit.load())
        throw std::runtime_error(kQuitMessage);
    // Creating the hub makes an engine object, which only the main thread may do.
    if (!Platform::IsMainThread())
        throw Vorex::VorexException("VorexCore must be created on the main thread");
    auto sceneObject = Platform::SceneObject::Create(kSceneObjectName);
    Platform::Object::DontDestroyOnLoad(sceneObject);
    hub = sceneObject->AddComponent<VorexCore>();
    s_instance.store(hub);
    return hub;
}

VorexCore& VorexCore::Instance() {
    return *InstancePtr();
}

bool VorexCore::IsPlaying() {
    return Platform::Application::IsPlaying();
}

bool VorexCore::IsApplicationQuit() {
    return s_isApplicationQuit.load();
}

void VorexCore::Log(std::string_view msg) {
    std::string text(kLogFormatPrefix);
    text.append(msg);
    Platform::Log::Info(text);
}

void VorexCore::Log(std::string_view, std::string_view) {}

void VorexCore::ResetForTests() {
    s_instance.store(nullptr);
    s_isApplicationQuit.store(false);
}

void VorexCore::Awake() {
    m_mainThreadId = CurrentManagedThreadId();
}

void VorexCore::AddMainThreadTask(std::function<void()> action) {
    m_mainThreadTasks.Enqueue(std::move(action)); // hand-off: any thread -> main thread drain
}

void VorexCore::AddMainThreadTask(std::function<void(const std::any&)> action, std::any param) {
    m_mainThreadStateTasks.Enqueue(MainThreadStateTask{std::move(action), std::move(param)}); // hand-off to main
}

void VorexCore::Update() {
    // Unguarded on purpose: a throwing frame callback ends this frame's work, queues included.
    m_updateList.Walk();
    DrainMainThreadTasks();
}

namespace {

// A task's failure is logged and the drain goes on.
template <class Task> void RunLogged(const Task& task) {
    try {
        task();
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    } catch (...) {
        Platform::Log::Exception("unknown exception in a main-thread task");
    }
}

} // namespace

void VorexCore::DrainMainThreadTasks() {
    // Batch by batch: a counted item that is not linked yet is taken on the next drain.
    m_mainThreadTasks.Drain([](std::function<void()>& task) { RunLogged(task); });
    m_mainThreadStateTasks.Drain([](MainThreadStateTask& task) { RunLogged([&task] { task.Run(); }); });
}

void VorexCore::LateUpdate() {
    m_lateUpdateList.Walk();
}
void VorexCore::FixedUpdate() {
    m_fixedUpdateList.Walk();
}
void VorexCore::OnApplicationFocus(bool focus) {
    m_focusList.Walk(focus);
}
void VorexCore::OnApplicationPause(bool pause) {
    m_pauseList.Walk(pause);
}

void VorexCore::OnApplicationQuit() {
    struct MarkQuit {
        ~MarkQuit() {
            s_isApplicationQuit.store(true);
            s_instance.store(nullptr);
        }
    } markQuit; // runs after the walk or while an exception leaves
    try {
        m_quitList.Walk();
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
        throw;
    }
}

} // namespace Vorex::Core
