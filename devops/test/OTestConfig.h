// devops/test/OTestConfig.h
//
// The functional-test runner's settings, fixed texts and shared small types:
//   OTestConfig      the canvas order (TestLayer, replaced at start-up by the preference "OTestLayer"), the command
//                    server's address and port (loopback, 5020), the largest command frame it accepts (16 MiB), the
//                    preference key of the run history and the test server's base address (a setting of the build,
//                    empty: none). Tests and the host set them before the runner starts.
//   OTestTexts       every log text, status and message prefix of the runner, in one place.
//   CaseItemData     one discovered case class and the parameters the last start command gave it (none until then).
//   Singleton<T>     base of the runner's components: the first to wake is Instance and is kept across scene
//                    changes; a later one destroys its whole scene object.
//   Blueprint_Testing attributes for case authors (the runner never reads them).
// Threads: main thread (the settings are read by the command server's threads only before it starts).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/reflection/Type.h"

namespace Devops::Test {

struct OTestConfig {
    static inline std::int32_t TestLayer = 4000;
    static inline std::int32_t Port = 5020;
    static inline std::string ListenAddress = "127.0.0.1";
    static inline std::int32_t MaxFrameBytes = 16 * 1024 * 1024;
    static constexpr const char* TestHistory = "TestHistory";
    // Restores the values above (process reset).
    static void Reset();
};

struct OTestDataConfig {
    static constexpr const char* OTestLayer = "OTestLayer";
};

struct OTestNetConfig {
    static inline std::string url;
};

struct OTestTexts {
    static constexpr const char* kBaseClass = "BP_Base";
    static constexpr const char* kStart = "Start";
    static constexpr const char* kOnDestroy = "OnDestroy";
    static constexpr const char* kFunctionLabel = "功能测试";
    static constexpr const char* kLogInit = "OTestManager  Init";
    static constexpr const char* kLogStartTest = "OTestManager StartTest :";
    static constexpr const char* kLogStartMethod = "OTestManager StartTest Method :";
    static constexpr const char* kTimeOutStep = "Time Out";
    static constexpr const char* kTimeOutLog = "Case Run Time Out";
    static constexpr const char* kLogStartProfiler = "OTestManager StartProfiler";
    static constexpr const char* kFailShot = "失败截图";
    static constexpr const char* kLogOnDestroyFailed = "OTestManager OnDestroy failed: ";
    static constexpr const char* kLogStartRefused = "OTestManager refused a start while testing";

    static constexpr const char* kStatusQuery = "Status";
    static constexpr const char* kStartCommand = "vexa_Start";
    static constexpr const char* kResultPrefix = "&result&&";
    static constexpr const char* kImagePrefix = "Image&&";
    static constexpr const char* kFpsPrefix = "DATAFPS$";
    static constexpr const char* kTagPrefix = "$TestTag$:";
    static constexpr const char* kProfilerPrefix = "$ProfilerData$:";

    static constexpr const char* kLogListen = "SocketHelper 开始监听";
    static constexpr const char* kLogClientIn = "SocketHelper 有客户端连入";
    static constexpr const char* kLogConnect = "SocketHelper connect";
    static constexpr const char* kLogConnectFailed = "SocketHelper ClientConnectCB";
    static constexpr const char* kLogReadError = "SocketHelper Failed to clientSocket error.";
    static constexpr const char* kLogReadEnd = "SocketHelper Failed to clientSocket server.";
    static constexpr const char* kLogSendSucc = "Socket send succ ,number is:";
    static constexpr const char* kLogSendError = "socket send erro:";
    static constexpr const char* kLogSendFailed = "SocketHelper send message error";
    static constexpr const char* kLogCaseList = "CaseList ：";
    static constexpr const char* kLogResult = "SocketHelper 结果：";
    static constexpr const char* kLogPeerRefused = "SocketHelper refused a peer that is not on loopback: ";
    static constexpr const char* kBadLength = "frame length out of range: ";
    static constexpr const char* kLogBadCommand = "SocketHelper refused a start command: ";

    static constexpr const char* kLogUploadFailed = "上传失败:";
    static constexpr const char* kLogServerAnswer = "服务器返回值";
    static constexpr const char* kLogUploadDone = "上传成功！";
    static constexpr const char* kLogDownFailed = "OTest :file Failed down :";
    static constexpr const char* kLogDownDone = "OTest :file down successed";
};

struct CaseItemData {
    const Platform::Reflection::Type* type = nullptr;
    std::optional<std::string> CaseParam0;
    std::optional<std::string> CaseParam1;
    std::optional<std::string> CaseParam2;
    std::optional<std::string> CaseParam3;
    std::optional<std::string> CaseParam4;
    // Parameter `index` (0 to 4), or none.
    const std::optional<std::string>& Param(int index) const;
};

template <class T> class Singleton : public Platform::Behaviour {
public:
    static T* Instance() { return s_instance; }
    // Forgets the instance (process reset: the engine that held it is gone).
    static void ResetInstance() { s_instance = nullptr; }

    void Awake() override {
        if (s_instance && s_instance != this) {
            Platform::Object::Destroy(GetSceneObject());
            return;
        }
        s_instance = static_cast<T*>(this);
        Platform::Object::DontDestroyOnLoad(GetSceneObject());
    }
    void OnDestroy() override {
        if (s_instance == this)
            s_instance = nullptr;
    }

private:
    static inline T* s_instance = nullptr;
};

} // namespace Devops::Test

namespace Blueprint_Testing {

class CodeAttribute : public Platform::Reflection::Attribute {
public:
    CodeAttribute() = default;
    explicit CodeAttribute(std::string text) : code(std::move(text)) {}
    CodeAttribute(const std::string& m1, const std::string& m2, const std::string& m3)
        : code(m1 + "();" + m2 + "();" + m3 + "();") {}
    std::string code;
};
class ParamTypeAttribute : public Platform::Reflection::Attribute {
public:
    explicit ParamTypeAttribute(std::string t) : type(std::move(t)) {}
    std::string type;
};
class MethodDescriptionAttribute : public Platform::Reflection::Attribute {
public:
    explicit MethodDescriptionAttribute(std::string d) : desc(std::move(d)) {}
    std::string desc;
};
class CommentAttribute : public Platform::Reflection::Attribute {
public:
    explicit CommentAttribute(std::string c) : comment(std::move(c)) {}
    std::string comment;
};

} // namespace Blueprint_Testing
