#include "client/shell/sdk/SDKHelper.h"

#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/shell/VersionAOT.h"
#include "client/shell/foundation/TextFormat.h"
#include "client/shell/native/NativeHelper.h"
#include "platform/process/ProcessReset.h"

namespace Tarsel::SDK {

namespace {

struct BridgeState {
    std::vector<std::pair<int, std::function<void(const SDKMessage&)>>> listeners;
    int nextListener = 1;
    std::unique_ptr<ISDK> sdk;
    std::unordered_map<std::string, SDKOperation> dictMethod;
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "SDKManager", [] {
        State() = BridgeState{};
        SDKManager::logHandler = nullptr;
        SDKHelper::OnEntityFastCall = nullptr;
        SDKHelper::OnEntityFastCallString = nullptr;
        SDKHelper::OnEntityFastCallDictionary = nullptr;
        SDKHelper::IsLoginConnected = false;
        SDKHelper::deeplinkArgs.clear();
        SDKHelper::PAY_URL.clear();
        SDKHelper::GameDomain.clear();
        SDKHelper::GamePort.clear();
        // The build constants' fields live with their one user here, so their reset is linked with them.
        Vorex::Shell::VersionAOT::DEBUG_FILE_EXIST = false;
        Vorex::Shell::VersionAOT::CHANNEL = "googleplay";
        Vorex::Shell::VersionAOT::SDK_CATY = "QMVD";
    });

const EventArgs& OrEmpty(const EventArgs* args) {
    static const EventArgs empty;
    return args ? *args : empty;
}

} // namespace

void SDKHelper::Init() {
    SDKManager::Init();
}

void SDKHelper::ToNative(const SDKMessage& sdkMsg) {
    ToNative(sdkMsg.ToJson());
}

void SDKHelper::ToNative(const std::optional<std::string>& json) {
    Vorex::Shell::NativeHelper::ToNative(json);
}

void SDKHelper::ToVanto(const SDKMessage& sdkMsg) {
    const auto listeners = State().listeners; // a listener may add or remove listeners
    for (const auto& [id, callback] : listeners)
        callback(sdkMsg);
}

int SDKHelper::RegistOnMessage(std::function<void(const SDKMessage&)> callback) {
    auto& s = State();
    const int id = s.nextListener++;
    s.listeners.emplace_back(id, std::move(callback));
    return id;
}

void SDKHelper::UnregistOnMessage(int id) {
    std::erase_if(State().listeners, [id](const auto& entry) { return entry.first == id; });
}

void SDKHelper::FastCall(const std::string& eventName) {
    if (OnEntityFastCall)
        OnEntityFastCall(eventName);
}

void SDKHelper::FastCallString(const std::string& eventName, const std::string& str) {
    if (OnEntityFastCallString)
        OnEntityFastCallString(eventName, str);
}

void SDKHelper::FastCallDictionary(const std::string& eventName, const EventArgs& dict) {
    if (OnEntityFastCallDictionary)
        OnEntityFastCallDictionary(eventName, dict);
}

void SDKManager::Init() {
    auto& s = State();
    if (s.sdk)
        return;
    SDKHelper::RegistOnMessage(&SDKManager::OnMessage);
    s.sdk = GetSDK(Vorex::Shell::VersionAOT::SDK_CATY);
    s.sdk->Init(std::nullopt);
    for (SDKOperation& operation : s.sdk->Operations())
        s.dictMethod.emplace(operation.name, std::move(operation)); // the first of a name wins
}

std::unique_ptr<ISDK> SDKManager::GetSDK(std::string_view sdkKind) {
    if (sdkKind == kQMVD)
        return std::make_unique<QMVDSDK>();
    return std::make_unique<NoneSDK>();
}

std::any SDKManager::Call(const std::string& methodName, const MethodArgs& methodArgs) {
    auto& s = State();
    auto it = s.dictMethod.find(methodName);
    if (it == s.dictMethod.end())
        return {};
    if (!it->second.invoke)
        throw std::invalid_argument(Vorex::Shell::FormatText(kNotOneText, {methodName}));
    it->second.invoke(methodArgs);
    return {};
}

void SDKManager::OnMessage(const SDKMessage& sdkMsg) {
    Call(sdkMsg.MethodName, sdkMsg.MethodArgs);
}

void SDKManager::Maidian(const std::string& eventName, const EventArgs* eventArgs) {
    if (eventName.empty())
        return;
    State().sdk->SDKTrackEvent(eventName, eventArgs);
    if (logHandler)
        logHandler(eventName, OrEmpty(eventArgs));
}

void SDKManager::MaidianAD(const std::string& eventName, const EventArgs* eventArgs) {
    if (eventName.empty())
        return;
    State().sdk->SDKTrackEventAD(eventName, eventArgs);
}

ISDK* SDKManager::Sdk() {
    return State().sdk.get();
}

} // namespace Tarsel::SDK
