// framework/http/downloader/bridge/VorexCoreBridge.h
//
// VorexCoreBridge — how the download subsystem reaches the core hub (VorexCore) without naming it: ten slots that
// the HTTP download service fills once at registration. A forwarding call on an unset slot raises
// VorexException with the slot's "Init ... First." message and calls nothing; errors of the target pass through.
// Threads: slots are written at start-up; calls may come from any thread (the targets' own rules apply: only
// AddMainThreadTask of the hub is meant for other threads).
#pragma once
#include <functional>

#include "framework/core/base/Delegate.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {

class VorexCoreBridge {
public:
    using Action = Vorex::Core::Action;
    using FocusAction = Vorex::Core::ActionOf<bool>;
    using StartCoroutineFunc = std::function<Platform::RoutineHandle(Platform::Routine)>;
    using AddMainThreadTaskFunc = std::function<void(std::function<void()>)>;
    using ActionSlot = std::function<void(const Action&)>;
    using FocusSlot = std::function<void(const FocusAction&)>;

    static constexpr const char* kNoStartCoroutine = "Init StartCoroutine First.";
    static constexpr const char* kNoAddMainThreadTask = "Init AddMainThreadTask First.";
    static constexpr const char* kNoRegisterUpdate = "Init RegisterUpdate First.";
    static constexpr const char* kNoUnRegisterUpdate = "Init UnRegisterUpdate First.";
    static constexpr const char* kNoRegisterOnApplicationQuit = "Init RegisterOnApplicationQuit First.";
    static constexpr const char* kNoUnRegisterOnApplicationQuit = "Init UnRegisterOnApplicationQuit First.";
    static constexpr const char* kNoRegisterLateUpdate = "Init RegisterLateUpdate First.";
    static constexpr const char* kNoUnRegisterLateUpdate = "Init UnRegisterLateUpdate First.";
    static constexpr const char* kNoRegisterOnApplicationFocus = "Init RegisterOnApplicationFocus First.";
    static constexpr const char* kNoUnRegisterOnApplicationFocus = "Init UnRegisterOnApplicationFocus First.";

    static void SetStartCoroutine(StartCoroutineFunc startCoroutine);
    static Platform::RoutineHandle StartCoroutine(Platform::Routine routine);

    static void SetAddMainThreadTask(AddMainThreadTaskFunc addMainThreadTask);
    static void AddMainThreadTask(std::function<void()> action);

    static void InitRegisterUpdate(ActionSlot action);
    static void RegisterUpdate(const Action& action);
    static void InitUnRegisterUpdate(ActionSlot action);
    static void UnRegisterUpdate(const Action& action);

    static void InitRegisterOnApplicationQuit(ActionSlot action);
    static void RegisterOnApplicationQuit(const Action& action);
    static void InitUnRegisterOnApplicationQuit(ActionSlot action);
    static void UnRegisterOnApplicationQuit(const Action& action);

    static void InitRegisterLateUpdate(ActionSlot callback);
    static void RegisterLateUpdate(const Action& callback);
    static void InitUnRegisterLateUpdate(ActionSlot callback);
    static void UnRegisterLateUpdate(const Action& callback);

    static void InitRegisterOnApplicationFocus(FocusSlot callback);
    static void RegisterOnApplicationFocus(const FocusAction& callback);
    static void InitUnRegisterOnApplicationFocus(FocusSlot callback);
    static void UnRegisterOnApplicationFocus(const FocusAction& callback);
};

} // namespace Vorex::Framework::Http::HttpDownloader::Bridge
