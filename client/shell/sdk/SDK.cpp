#include "client/shell/sdk/SDK.h"

#include "client/shell/data/LData.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/sdk/SDKHelper.h"
#include "platform/android/Permission.h"
#include "platform/sdk/PushMessaging.h"

namespace Tarsel::SDK {

void BaseSDK::OnScreenSizeChanged(const MethodArgs& methodArgs) {
    SDKHelper::FastCallString(SDKHelper::kEventScreenSizeChanged, methodArgs.value_or(""));
}

void BaseSDK::AddBaseOperations(std::vector<SDKOperation>& operations) {
    operations.push_back({"ToVantoTest", [this](const MethodArgs& a) { ToVantoTest(a); }});
    operations.push_back({"OnScreenSizeChanged", [this](const MethodArgs& a) { OnScreenSizeChanged(a); }});
}

std::vector<SDKOperation> NoneSDK::Operations() {
    std::vector<SDKOperation> operations{
        {"Init", [this](const MethodArgs& a) { Init(a); }},
        {"OnInitSuccess", [this](const MethodArgs& a) { OnInitSuccess(a); }},
        {"OnInitFailed", [this](const MethodArgs& a) { OnInitFailed(a); }},
        {"SDKTrackEvent", nullptr},
        {"SDKTrackEventAD", nullptr},
    };
    AddBaseOperations(operations);
    return operations;
}

std::vector<SDKOperation> QMVDSDK::Operations() {
    std::vector<SDKOperation> operations{
        {"Init", [this](const MethodArgs& a) { Init(a); }},
        {"SDKTrackEvent", nullptr},
        {"SDKTrackEventAD", nullptr},
        {"OnTokenReceived", nullptr},
        {"OnMessageReceived", nullptr},
    };
    AddBaseOperations(operations);
    return operations;
}

void QMVDSDK::Init(const MethodArgs&) {
    using Vorex::Shell::LData;
    using Vorex::Shell::Log;
    if (!LData::Get<bool>(kRequestedKey, false)) {
        if (!Platform::Permission::HasUserAuthorizedPermission(kPostNotifications))
            Platform::Permission::RequestUserPermission(kPostNotifications);
        LData::Save<bool>(kRequestedKey, true, 0);
    }
    // The continuations run on pool workers (the SDK's own threads) and only log.
    Platform::PushMessaging::CheckAndFixDependenciesAsync([](const std::string& status) {
        if (status != Platform::PushMessaging::kAvailable) {
            Log::Error(std::string(kCheckFailed) + status);
            return;
        }
        Platform::PushMessaging::SubscribeTokenReceived([](const std::string&) {});
        Platform::PushMessaging::SubscribeMessageReceived([](const std::string&) {});
        Log::Info(kDeleteTokenStart);
        Platform::PushMessaging::DeleteTokenAsync([] {
            Log::Info(kGetTokenStart);
            Platform::PushMessaging::GetTokenAsync([](const std::optional<std::string>& token) {
                if (token)
                    Log::Info(std::string(kGetTokenResult) + kTokenReceived);
            });
        });
    });
}

} // namespace Tarsel::SDK
