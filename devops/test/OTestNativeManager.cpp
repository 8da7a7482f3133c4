/*
 * Keeps an optional handle to a Java helper class: Start fills it, StarServer needs it, and after
 * OnDestroy empties it StarServer throws just as it does off Android.
 */
#include "devops/test/OTestNativeManager.h"

#include <string>

#include "platform/engine/Application.h"
#include "platform/log/Log.h"

namespace Devops::Test {

void OTestNativeManager::Start() {
    if (Platform::Application::GetPlatform() != Platform::RuntimePlatform::Android)
        return;
    try {
        // A throwing constructor leaves the optional empty, which is the condition StarServer
        // tests.
        CTUtils.emplace(kCaptureUtilsClass);
    } catch (const Platform::JavaException& e) {
        Platform::Log::Error(std::string(kLogHelperFailed) + e.what());
    }
}

void OTestNativeManager::StarServer() {
    if (!CTUtils)
        throw Platform::JavaException(std::string("java.lang.ClassNotFoundException: ") + kCaptureUtilsClass);
    CTUtils->CallStatic(kGetMemoryData);
}

void OTestNativeManager::OnDestroy() {
    CTUtils.reset();
}

} // namespace Devops::Test
