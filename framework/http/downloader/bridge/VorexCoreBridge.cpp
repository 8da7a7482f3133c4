/*
 * Lets the download code call functions that are installed at run time, so this side needs no type
 * of the hub. A Set or Init member moves a std::function into one of the file-local slots; the
 * forwarding member of the same name fetches it from there and invokes it within the caller's own
 * call. The slots are independent of each other: filling the one for registering leaves its
 * unregistering partner unset. The bridge keeps no list of the actions that pass through, so
 * pairing each registration with its removal is up to the callers.
 */
#include "framework/http/downloader/bridge/VorexCoreBridge.h"

#include <utility>

#include "framework/core/base/BridgeSlot.h"
#include "framework/core/base/VorexException.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {
namespace {

// One value shared by all ten slot constructors below, so that the slots belong to the same layer.
constexpr auto kLayer = Platform::ProcessReset::Layer::FrameworkHttp;
using Vorex::Core::BridgeSlot;
using ActionCallSlot = BridgeSlot<void(const VorexCoreBridge::Action&)>;
using FocusCallSlot = BridgeSlot<void(const VorexCoreBridge::FocusAction&)>;

// The only slot whose target returns something: the handle goes straight back to the caller of
// StartCoroutine. The unnamed namespace keeps all the slots out of reach of other source files,
// which must go through the class.
BridgeSlot<Platform::RoutineHandle(Platform::Routine)> s_startCoroutine(kLayer, "VorexCoreBridge.StartCoroutine");
BridgeSlot<void(std::function<void()>)> s_addMainThreadTask(kLayer, "VorexCoreBridge.AddMainThreadTask");
ActionCallSlot s_registerUpdate(kLayer, "VorexCoreBridge.RegisterUpdate");
ActionCallSlot s_unRegisterUpdate(kLayer, "VorexCoreBridge.UnRegisterUpdate");
ActionCallSlot s_registerQuit(kLayer, "VorexCoreBridge.RegisterOnApplicationQuit");
ActionCallSlot s_unRegisterQuit(kLayer, "VorexCoreBridge.UnRegisterOnApplicationQuit");
ActionCallSlot s_registerLateUpdate(kLayer, "VorexCoreBridge.RegisterLateUpdate");
ActionCallSlot s_unRegisterLateUpdate(kLayer, "VorexCoreBridge.UnRegisterLateUpdate");
// Focus delegates take a bool, so this pair needs its own slot type beside the Action slots above.
FocusCallSlot s_registerFocus(kLayer, "VorexCoreBridge.RegisterOnApplicationFocus");
FocusCallSlot s_unRegisterFocus(kLayer, "VorexCoreBridge.UnRegisterOnApplicationFocus");

} // namespace

void VorexCoreBridge::SetStartCoroutine(StartCoroutineFunc startCoroutine) {
    s_startCoroutine.Set(std::move(startCoroutine));
}
// The routine is taken by value. If the slot is unset, the exception leaves before the target sees
// the routine, which is then destroyed along with this call.
Platform::RoutineHandle VorexCoreBridge::StartCoroutine(Platform::Routine routine) {
    return s_startCoroutine.Take<VorexException>(kNoStartCoroutine)(std::move(routine));
}

void VorexCoreBridge::SetAddMainThreadTask(AddMainThreadTaskFunc addMainThreadTask) {
    s_addMainThreadTask.Set(std::move(addMainThreadTask));
}
// A normal return means that the target has returned, not that the action has already run.
void VorexCoreBridge::AddMainThreadTask(std::function<void()> action) {
    s_addMainThreadTask.Take<VorexException>(kNoAddMainThreadTask)(std::move(action));
}

void VorexCoreBridge::InitRegisterUpdate(ActionSlot action) {
    s_registerUpdate.Set(std::move(action));
}
void VorexCoreBridge::RegisterUpdate(const Action& action) {
    s_registerUpdate.Take<VorexException>(kNoRegisterUpdate)(action);
}
void VorexCoreBridge::InitUnRegisterUpdate(ActionSlot action) {
    s_unRegisterUpdate.Set(std::move(action));
}
// Depends on its own slot, so it can still raise after RegisterUpdate has worked if only that one
// was initialised.
void VorexCoreBridge::UnRegisterUpdate(const Action& action) {
    s_unRegisterUpdate.Take<VorexException>(kNoUnRegisterUpdate)(action);
}

void VorexCoreBridge::InitRegisterOnApplicationQuit(ActionSlot action) {
    s_registerQuit.Set(std::move(action));
}
void VorexCoreBridge::RegisterOnApplicationQuit(const Action& action) {
    s_registerQuit.Take<VorexException>(kNoRegisterOnApplicationQuit)(action);
}
void VorexCoreBridge::InitUnRegisterOnApplicationQuit(ActionSlot action) {
    s_unRegisterQuit.Set(std::move(action));
}
void VorexCoreBridge::UnRegisterOnApplicationQuit(const Action& action) {
    s_unRegisterQuit.Take<VorexException>(kNoUnRegisterOnApplicationQuit)(action);
}

void VorexCoreBridge::InitRegisterLateUpdate(ActionSlot callback) {
    s_registerLateUpdate.Set(std::move(callback));
}
// The delegate is passed on by reference and no copy is made at this level.
void VorexCoreBridge::RegisterLateUpdate(const Action& callback) {
    s_registerLateUpdate.Take<VorexException>(kNoRegisterLateUpdate)(callback);
}
void VorexCoreBridge::InitUnRegisterLateUpdate(ActionSlot callback) {
    s_unRegisterLateUpdate.Set(std::move(callback));
}
void VorexCoreBridge::UnRegisterLateUpdate(const Action& callback) {
    s_unRegisterLateUpdate.Take<VorexException>(kNoUnRegisterLateUpdate)(callback);
}

void VorexCoreBridge::InitRegisterOnApplicationFocus(FocusSlot callback) {
    s_registerFocus.Set(std::move(callback));
}
void VorexCoreBridge::RegisterOnApplicationFocus(const FocusAction& callback) {
    s_registerFocus.Take<VorexException>(kNoRegisterOnApplicationFocus)(callback);
}
void VorexCoreBridge::InitUnRegisterOnApplicationFocus(FocusSlot callback) {
    s_unRegisterFocus.Set(std::move(callback));
}
void VorexCoreBridge::UnRegisterOnApplicationFocus(const FocusAction& callback) {
    s_unRegisterFocus.Take<VorexException>(kNoUnRegisterOnApplicationFocus)(callback);
}

} // namespace Vorex::Framework::Http::HttpDownloader::Bridge
