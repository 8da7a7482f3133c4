#include "framework/http/downloader/bridge/VorexCoreBridge.h"

#include <mutex>

#include "framework/core/base/VorexException.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {
namespace {

// The slots are written at start-up and read from any thread; the lock only covers taking a copy.
struct Slots {
    std::mutex mutex;
    VorexCoreBridge::StartCoroutineFunc startCoroutine;
    VorexCoreBridge::AddMainThreadTaskFunc addMainThreadTask;
    VorexCoreBridge::ActionSlot registerUpdate, unRegisterUpdate;
    VorexCoreBridge::ActionSlot registerQuit, unRegisterQuit;
    VorexCoreBridge::ActionSlot registerLateUpdate, unRegisterLateUpdate;
    VorexCoreBridge::FocusSlot registerFocus, unRegisterFocus;
};

Slots& GetSlots() {
    static Slots slots;
    return slots;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "VorexCoreBridge", [] {
        auto& s = GetSlots();
        std::lock_guard lock(s.mutex);
        s.startCoroutine = nullptr;
        s.addMainThreadTask = nullptr;
        s.registerUpdate = s.unRegisterUpdate = nullptr;
        s.registerQuit = s.unRegisterQuit = nullptr;
        s.registerLateUpdate = s.unRegisterLateUpdate = nullptr;
        s.registerFocus = s.unRegisterFocus = nullptr;
    });

template <class T> void Store(T Slots::*slot, T value) {
    auto& s = GetSlots();
    std::lock_guard lock(s.mutex);
    s.*slot = std::move(value);
}

template <class T> T Take(T Slots::*slot, const char* message) {
    auto& s = GetSlots();
    T copy;
    {
        std::lock_guard lock(s.mutex);
        copy = s.*slot;
    }
    if (!copy)
        throw VorexException(message);
    return copy;
}

} // namespace

void VorexCoreBridge::SetStartCoroutine(StartCoroutineFunc startCoroutine) {
    Store(&Slots::startCoroutine, std::move(startCoroutine));
}
Platform::RoutineHandle VorexCoreBridge::StartCoroutine(Platform::Routine routine) {
    return Take(&Slots::startCoroutine, kNoStartCoroutine)(std::move(routine));
}

void VorexCoreBridge::SetAddMainThreadTask(AddMainThreadTaskFunc addMainThreadTask) {
    Store(&Slots::addMainThreadTask, std::move(addMainThreadTask));
}
void VorexCoreBridge::AddMainThreadTask(std::function<void()> action) {
    Take(&Slots::addMainThreadTask, kNoAddMainThreadTask)(std::move(action));
}

void VorexCoreBridge::InitRegisterUpdate(ActionSlot action) {
    Store(&Slots::registerUpdate, std::move(action));
}
void VorexCoreBridge::RegisterUpdate(const Action& action) {
    Take(&Slots::registerUpdate, kNoRegisterUpdate)(action);
}
void VorexCoreBridge::InitUnRegisterUpdate(ActionSlot action) {
    Store(&Slots::unRegisterUpdate, std::move(action));
}
void VorexCoreBridge::UnRegisterUpdate(const Action& action) {
    Take(&Slots::unRegisterUpdate, kNoUnRegisterUpdate)(action);
}

void VorexCoreBridge::InitRegisterOnApplicationQuit(ActionSlot action) {
    Store(&Slots::registerQuit, std::move(action));
}
void VorexCoreBridge::RegisterOnApplicationQuit(const Action& action) {
    Take(&Slots::registerQuit, kNoRegisterOnApplicationQuit)(action);
}
void VorexCoreBridge::InitUnRegisterOnApplicationQuit(ActionSlot action) {
    Store(&Slots::unRegisterQuit, std::move(action));
}
void VorexCoreBridge::UnRegisterOnApplicationQuit(const Action& action) {
    Take(&Slots::unRegisterQuit, kNoUnRegisterOnApplicationQuit)(action);
}

void VorexCoreBridge::InitRegisterLateUpdate(ActionSlot callback) {
    Store(&Slots::registerLateUpdate, std::move(callback));
}
void VorexCoreBridge::RegisterLateUpdate(const Action& callback) {
    Take(&Slots::registerLateUpdate, kNoRegisterLateUpdate)(callback);
}
void VorexCoreBridge::InitUnRegisterLateUpdate(ActionSlot callback) {
    Store(&Slots::unRegisterLateUpdate, std::move(callback));
}
void VorexCoreBridge::UnRegisterLateUpdate(const Action& callback) {
    Take(&Slots::unRegisterLateUpdate, kNoUnRegisterLateUpdate)(callback);
}

void VorexCoreBridge::InitRegisterOnApplicationFocus(FocusSlot callback) {
    Store(&Slots::registerFocus, std::move(callback));
}
void VorexCoreBridge::RegisterOnApplicationFocus(const FocusAction& callback) {
    Take(&Slots::registerFocus, kNoRegisterOnApplicationFocus)(callback);
}
void VorexCoreBridge::InitUnRegisterOnApplicationFocus(FocusSlot callback) {
    Store(&Slots::unRegisterFocus, std::move(callback));
}
void VorexCoreBridge::UnRegisterOnApplicationFocus(const FocusAction& callback) {
    Take(&Slots::unRegisterFocus, kNoUnRegisterOnApplicationFocus)(callback);
}

} // namespace Vorex::Framework::Http::HttpDownloader::Bridge
