#include "client/shell/native/NativeHelper.h"

#include "platform/android/AndroidJavaClass.h"
#include "platform/engine/Application.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

std::shared_ptr<Platform::HostObject>& Activity() {
    static std::shared_ptr<Platform::HostObject> mainActivity;
    return mainActivity;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "NativeHelper", [] { Activity().reset(); });

// One handle per call; the handle's destructor releases it whether the call returned or raised.
template <class T = void, class... A> T CallStatic(const char* method, A&&... args) {
    Platform::AndroidJavaClass bridge(NativeHelper::NATIVE_CLASS);
    return bridge.CallStatic<T>(method, std::forward<A>(args)...);
}

} // namespace

float NativeHelper::GetBrightness() {
    return CallStatic<float>("_getBrightness");
}

void NativeHelper::SetBrightness(float brightness) {
    CallStatic("_setBrightness", brightness);
}

bool NativeHelper::IsNotch() {
    if (!Activity()) {
        Platform::AndroidJavaObject activity;
        {
            Platform::AndroidJavaClass player(PLAYER_CLASS);
            activity = player.GetStatic<Platform::AndroidJavaObject>(CURRENT_ACTIVITY);
        }
        Activity() = activity.Object();
        Platform::AndroidJavaClass bridge(NATIVE_CLASS);
        bridge.CallStatic("SetActivity", activity);
    }
    return CallStatic<bool>("_isNotch");
}

void NativeHelper::ShareText(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return;
    CallStatic("_shareText", *text);
}

void NativeHelper::ToNative(const std::optional<std::string>& json) {
    CallStatic("_toNative", json ? Platform::JavaValue(*json) : Platform::JavaValue());
}

const std::shared_ptr<Platform::HostObject>& NativeHelper::MainActivity() {
    return Activity();
}

void StoreReviewHelper::ShowReviewWindow() {
    Platform::Application::OpenURL(kStorePrefix + Platform::Application::Identifier());
}

} // namespace Vorex::Shell
