// client/shell/sdk/SDKHelper.h
//
// SDKHelper — the shell's side of the native message protocol and the hooks towards the game code: outgoing messages
// go to NativeHelper::ToNative, incoming ones (parsed by the entry behaviour) to the onMessage listeners, among them
// SDKManager's dispatch. SDKManager chooses the SDK implementation by the build's SDK kind and dispatches an incoming
// message to the operation it names, through the implementation's table of operations (SDK.h).
// Threads: main thread.
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/shell/sdk/SDK.h"
#include "client/shell/sdk/SDKMessage.h"

namespace Tarsel::SDK {

class SDKHelper {
public:
    static constexpr const char* ServerID = "100";
    static constexpr const char* kEventScreenSizeChanged = "EventScreenSizeChanged";

    static inline std::function<void(const std::string&)> OnEntityFastCall;
    static inline std::function<void(const std::string&, const std::string&)> OnEntityFastCallString;
    static inline std::function<void(const std::string&, const EventArgs&)> OnEntityFastCallDictionary;

    static inline bool IsLoginConnected = false;
    static inline EventArgs deeplinkArgs;
    static inline std::string PAY_URL, GameDomain, GamePort;

    static void Init();
    // A message without a method name sends a null text.
    static void ToNative(const SDKMessage& sdkMsg);
    static void ToNative(const std::optional<std::string>& json);
    // An incoming message: to every onMessage listener, in the order added. A listener's error reaches the caller.
    static void ToVanto(const SDKMessage& sdkMsg);
    // Returns the id that UnregistOnMessage takes.
    static int RegistOnMessage(std::function<void(const SDKMessage&)> callback);
    static void UnregistOnMessage(int id);

    static void FastCall(const std::string& eventName);
    static void FastCallString(const std::string& eventName, const std::string& str);
    static void FastCallDictionary(const std::string& eventName, const EventArgs& dict);
};

class SDKManager {
public:
    static constexpr const char* kQMVD = "QMVD";
    // {0}: the operation's name.
    static constexpr const char* kNotOneText = "SDKManager: the operation {0} does not take one text argument";

    static inline std::function<void(const std::string&, const EventArgs&)> logHandler;

    // Once: listens to SDKHelper's messages, chooses the implementation (VersionAOT::SDK_CATY), calls its Init and
    // builds the table of operations (the first operation of a name wins).
    static void Init();
    // QMVDSDK for the kind "QMVD", else NoneSDK.
    static std::unique_ptr<ISDK> GetSDK(std::string_view sdkKind);
    // An unknown name is ignored; an operation that does not take one text raises std::invalid_argument
    // (kNotOneText).
    static void OnMessage(const SDKMessage& sdkMsg);
    // Empty (nothing) for an unknown name and for the operations' results, which are all void.
    static std::any Call(const std::string& methodName, const MethodArgs& methodArgs = std::nullopt);
    static void Maidian(const std::string& eventName, const EventArgs* eventArgs);
    static void MaidianAD(const std::string& eventName, const EventArgs* eventArgs);

    // The active implementation (null before Init).
    static ISDK* Sdk();
};

} // namespace Tarsel::SDK
