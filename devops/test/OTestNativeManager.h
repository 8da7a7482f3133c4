// devops/test/OTestNativeManager.h
//
// OTestNativeManager — the case code's handle to the device's capture helper, the Java class
// "com.vexa.ravsdk.CaptureUtils" of the platform SDK (through Platform::AndroidJavaClass and the JavaBridge).
//   Start       makes the handle (CTUtils) on Android; a missing class or a failing construction is logged at error
//               level with kLogHelperFailed and leaves no handle. Other platforms have no such class: no handle,
//               nothing logged.
//   StarServer  calls the helper's static "GetMemoryData" without arguments (the answer is not used). Without a
//               handle it raises Platform::JavaException ("java.lang.ClassNotFoundException: ..."), and a failing
//               call raises the helper's JavaException, both to the case code.
// The handle is released when the component is destroyed.
// Threads: main thread.
#pragma once
#include <optional>

#include "platform/android/AndroidJavaClass.h"
#include "platform/engine/Behaviour.h"

namespace Devops::Test {

class OTestNativeManager : public Platform::Behaviour {
public:
    static constexpr const char* kCaptureUtilsClass = "com.vexa.ravsdk.CaptureUtils";
    static constexpr const char* kGetMemoryData = "GetMemoryData";
    static constexpr const char* kLogHelperFailed = "OTest :capture helper unavailable: ";

    std::optional<Platform::AndroidJavaClass> CTUtils;

    void Start() override;
    void StarServer();
    void OnDestroy() override;
};

} // namespace Devops::Test
