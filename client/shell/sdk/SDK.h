// client/shell/sdk/SDK.h
//
// The SDK implementations the bridge dispatches incoming messages to. ISDK is the interface; BaseSDK carries the
// operations every implementation has; NoneSDK stands in when the build names no SDK; QMVDSDK starts the push
// service and asks for the notification permission (once per installation).
// Each implementation lists the operations an incoming message may name (Operations), in declaration order, its
// own before BaseSDK's. Only these names are reachable: a message cannot call anything else. An operation that does
// not take one text (the two-argument ones) is listed so that a message naming it fails as the dispatch states.
// Threads: main thread; QMVDSDK's push continuations run on pool workers and only log.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tarsel::SDK {

using EventArgs = std::map<std::string, std::string>;
using MethodArgs = std::optional<std::string>;

// One operation reachable by name: `invoke` is empty for an operation that does not take a single text.
struct SDKOperation {
    std::string name;
    std::function<void(const MethodArgs&)> invoke;
};

class ISDK {
public:
    virtual ~ISDK() = default;
    virtual void Init(const MethodArgs& methodArgs) = 0;
    virtual void SDKTrackEvent(const std::string& eventName, const EventArgs* eventArgs) = 0;
    virtual void SDKTrackEventAD(const std::string& eventName, const EventArgs* eventArgs) = 0;
    // The operations an incoming message may name, in declaration order.
    virtual std::vector<SDKOperation> Operations() = 0;
};

class BaseSDK {
public:
    virtual ~BaseSDK() = default;
    void ToVantoTest(const MethodArgs&) {}
    // Raises the event "EventScreenSizeChanged" towards the game code with the argument.
    void OnScreenSizeChanged(const MethodArgs& methodArgs);

protected:
    void AddBaseOperations(std::vector<SDKOperation>& operations);
};

class NoneSDK : public BaseSDK, public ISDK {
public:
    bool isInited = false;

    void Init(const MethodArgs&) override { isInited = true; }
    void OnInitSuccess(const MethodArgs&) { isInited = true; }
    void OnInitFailed(const MethodArgs&) {}
    // Event tracking towards the native side is not part of this system: nothing is sent.
    void SDKTrackEvent(const std::string&, const EventArgs*) override {}
    void SDKTrackEventAD(const std::string&, const EventArgs*) override {}
    std::vector<SDKOperation> Operations() override;
};

class QMVDSDK : public BaseSDK, public ISDK {
public:
    static constexpr const char* kRequestedKey = "Requested_POST_NOTIFICATIONS";
    static constexpr const char* kPostNotifications = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kCheckFailed = "QMVDSDK.Init---CheckAndFixDependenciesAsync()---Failed--->";
    static constexpr const char* kDeleteTokenStart = "QMVDSDK.Init---DeleteTokenAsync()--->Start";
    static constexpr const char* kGetTokenStart = "QMVDSDK.Init---GetTokenAsync()--->Start";
    static constexpr const char* kGetTokenResult = "QMVDSDK.Init---GetTokenAsync()---Result--->";
    // What the result line says in place of the token, which never reaches the log.
    static constexpr const char* kTokenReceived = "token received";

    // Asks for the notification permission at most once per installation, then starts the push service.
    void Init(const MethodArgs& methodArgs) override;
    void SDKTrackEvent(const std::string&, const EventArgs*) override {}
    void SDKTrackEventAD(const std::string&, const EventArgs*) override {}
    void OnTokenReceived(const std::string&, const std::string&) {}
    void OnMessageReceived(const std::string&, const std::string&) {}
    std::vector<SDKOperation> Operations() override;
};

} // namespace Tarsel::SDK
