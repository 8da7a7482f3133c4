#include "client/shell/record/QMRecord.h"

#include <charconv>

#include "client/shell/foundation/Log.h"
#include "framework/core/utility/TimeUtil.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/Permission.h"
#include "platform/engine/Application.h"
#include "platform/engine/CallStack.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/json/JsonDepth.h"
#include "platform/process/ProcessReset.h"
#include "platform/sdk/Attribution.h"
#include "platform/storage/PlayerPrefs.h"

namespace Vorex::Shell {

namespace {

constexpr const char* kPlayerClass = "com.elvora.player.ElvoraPlayer";
constexpr const char* kNoAndroidId1 = "9774d56d682e549c";
constexpr const char* kNoAndroidId2 = "0000000000000000";

struct RecordState {
    std::shared_ptr<QMRecord> instance;
    std::unique_ptr<Platform::AndroidJavaObject> jo; // the OAID helper
};

RecordState& State() {
    static RecordState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Client, "QMRecord", [] { State() = RecordState{}; });

bool IsDevicePlatform() {
    const auto platform = Platform::Application::GetPlatform();
    return platform == Platform::RuntimePlatform::Android || platform == Platform::RuntimePlatform::IPhonePlayer;
}

bool OnAndroid() {
    return Platform::Application::GetPlatform() == Platform::RuntimePlatform::Android;
}

Platform::AndroidJavaObject CurrentActivity() {
    Platform::AndroidJavaClass player(kPlayerClass);
    return player.GetStatic<Platform::AndroidJavaObject>("currentActivity");
}

// Once per installation: nothing when `key` exists; else the event, then the key.
template <class Send> void Once(const char* key, Send send, const std::function<void()>& writeKey) {
    if (Platform::PlayerPrefs::HasKey(key))
        return;
    send();
    writeKey();
}

std::string UnixNow() {
    return std::to_string(TimeUtil::DateTimeToSecond(DateTime::UtcNow()));
}

std::string Failure(const char* prefix, const std::exception& e) {
    return std::string(prefix) + e.what() + "\n" + Platform::CallStack::Current(1);
}

} // namespace

QMRecord& QMRecord::Instance() {
    auto& s = State();
    if (!s.instance) {
        auto object = Platform::SceneObject::Create(kObjectName);
        s.instance = object->AddComponent<QMRecord>();
        Platform::Object::DontDestroyOnLoad(object);
    }
    return *s.instance;
}

QMRecord* QMRecord::Existing() {
    return State().instance.get();
}

void QMRecord::Init() {
    if (!Platform::Permission::HasUserAuthorizedPermission(PHONE_STATE_PERMISSION))
        Platform::Permission::RequestUserPermission(PHONE_STATE_PERMISSION);
    RequestOAID();
    Platform::AttributionSdk::Init(settings.attributionDevKey, "");
    Platform::AttributionSdk::Start();
    Platform::AnalyticsSdk::Init(settings.analyticsAppId, settings.analyticsServerUrl);
    Platform::AnalyticsSdk::EnableAutoTrack(kAutoTrackMask);
    RecordAppsFlyerInInstall();
    ClearSuperProperties();
    RecordAppsFlyerInFirstOpen();
    RecordAppsFlyerInOpenGame();
}

void QMRecord::RequestOAID() {
    if (!Platform::Permission::HasUserAuthorizedPermission(PHONE_STATE_PERMISSION))
        return;
    auto helper = std::make_unique<Platform::AndroidJavaObject>("com.custom.OaidWrapper");
    helper->Call("register");
    State().jo = std::move(helper);
}

std::string QMRecord::GetTDDistinctId() const {
    return Platform::AnalyticsSdk::DistinctId();
}

std::string QMRecord::source() const {
    return Platform::PlayerPrefs::GetString(kSourceKey, "");
}

void QMRecord::SetSource(const std::string& value) {
    Platform::PlayerPrefs::SetString(kSourceKey, value);
}

std::int64_t QMRecord::installTime() const {
    const std::string text = Platform::PlayerPrefs::GetString(kInstallTimeKey, "");
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

void QMRecord::SetInstallTime(std::int64_t value) {
    Platform::PlayerPrefs::SetString(kInstallTimeKey, std::to_string(value));
}

void QMRecord::onConversionDataSuccess(const std::string& conversionData) {
    if (Platform::JsonDepthError(conversionData))
        return; // as any other text that is no object: a media source nested deeper could not be written back
    const nlohmann::json data = nlohmann::json::parse(conversionData, nullptr, false);
    if (!data.is_object())
        return;
    if (auto it = data.find("media_source"); it != data.end() && !it->is_null())
        SetSource(it->is_string() ? it->get<std::string>() : it->dump());
    if (auto it = data.find("install_time"); it != data.end() && it->is_string()) {
        std::string text = it->get<std::string>();
        if (auto dot = text.find('.'); dot != std::string::npos)
            text.erase(dot); // fractions of a second do not count
        if (auto parsed = TimeUtil::ParseTimeStr(text)) {
            const DateTime utc(parsed->Ticks(), DateTimeKind::Utc);
            SetInstallTime(TimeUtil::DateTimeToSecond(utc));
        }
    }
}

void QMRecord::RecordAppsFlyerInInstall() {
    Once(
        kInstallKey, [] { RecordAppsFlyerEvent(kInstallKey, ""); },
        [] { Platform::PlayerPrefs::SetInt(kInstallKey, 1); });
}

void QMRecord::RecordAppsFlyerInFirstOpen() {
    const std::string now = UnixNow();
    Once(
        kFirstOpenKey, [&] { RecordAppsFlyerEvent(kFirstOpenKey, now); },
        [&] { Platform::PlayerPrefs::SetString(kFirstOpenKey, now); });
}

void QMRecord::RecordAppsFlyerInOpenGame() {
    RecordAppsFlyerEvent("af_app_active", "");
}
void QMRecord::RecordAppsFlyerInFirstRun(const std::string& value) {
    RecordAppsFlyerEvent("af_open_app", value);
}
void QMRecord::RecordAppsFlyerInLogin(const std::string& value) {
    RecordAppsFlyerEvent("af_login", value);
}
void QMRecord::RecordAppsFlyerInLogin() {
    RecordAppsFlyerEvent("af_app_login", "");
}
void QMRecord::RecordAppsFlyerInFirstLogin() {
    Once(
        kFirstLoginKey, [] { RecordAppsFlyerEvent(kFirstLoginKey, ""); },
        [] { Platform::PlayerPrefs::SetInt(kFirstLoginKey, 1); });
}
void QMRecord::RecordAppsFlyerInInputName() {
    RecordAppsFlyerEvent("af_app_inputaccountname", "");
}
void QMRecord::RecordAppsFlyerInNewbie(const std::string& value) {
    RecordAppsFlyerEvent("af_tutorial_completion", value);
}
void QMRecord::RecordAppsFlyerInStartBattle(const std::string& value) {
    RecordAppsFlyerEvent("af_start_battle", value);
}
void QMRecord::RecordAppsFlyerInBattleEnd(const std::string& value) {
    RecordAppsFlyerEvent("af_end_battle", value);
}

void QMRecord::RecordAppsFlyerEvent(const std::string& eventKey, const std::string& value) {
    if (!IsDevicePlatform())
        return;
    Platform::AttributionSdk::SendEvent(eventKey, {{"AppsFlyerId", Platform::AttributionSdk::InstallationId()},
                                                   {"AppsFlyerData", value},
                                                   {"DeviceInfo", GetDeviceInfo()}});
}

void QMRecord::RecordTDEvent(const std::string& eventKey, const nlohmann::json& value) {
    nlohmann::ordered_json properties;
    properties[eventKey] = value;
    Platform::AnalyticsSdk::Track(eventKey, properties.dump());
}

void QMRecord::RecordTDEvent(const std::string& eventKey, const std::map<std::string, nlohmann::json>& dic) {
    Platform::AnalyticsSdk::Track(eventKey, nlohmann::json(dic).dump());
}

void QMRecord::SetTDAUser(const std::string& key, const nlohmann::json& value) {
    nlohmann::ordered_json properties;
    properties[key] = value;
    Platform::AnalyticsSdk::UserSet(properties.dump());
}

void QMRecord::SetTDAUser(const std::map<std::string, nlohmann::json>& dic) {
    Platform::AnalyticsSdk::UserSet(nlohmann::json(dic).dump());
}

void QMRecord::SetTDALogin(const std::string& uid) {
    Platform::AnalyticsSdk::Login(uid);
}

void QMRecord::ClearSuperProperties() {
    Platform::AnalyticsSdk::ClearSuperProperties();
}

std::string QMRecord::GetAndroidId() {
    if (!OnAndroid())
        return {};
    try {
        Platform::AndroidJavaObject activity = CurrentActivity();
        Platform::AndroidJavaObject resolver = activity.Call<Platform::AndroidJavaObject>("getContentResolver");
        Platform::AndroidJavaClass secure("android.provider.Settings$Secure");
        const std::string id = secure.CallStatic<std::string>("getString", resolver, std::string("android_id"));
        if (id == kNoAndroidId1 || id == kNoAndroidId2)
            return {};
        return id;
    } catch (const std::exception& e) {
        Log::Info(Failure(kAndroidIdFailed, e));
        return {};
    }
}

std::string QMRecord::GetGAID() {
    if (!OnAndroid())
        return {};
    try {
        Platform::AndroidJavaObject activity = CurrentActivity();
        Platform::AndroidJavaClass client("com.google.android.gms.ads.identifier.AdvertisingIdClient");
        Platform::AndroidJavaObject info =
            client.CallStatic<Platform::AndroidJavaObject>("getAdvertisingIdInfo", activity);
        if (info.IsNull())
            return {};
        return info.Call<std::string>("getId");
    } catch (const std::exception& e) {
        Log::Info(Failure(kGaidFailed, e));
        return {};
    }
}

std::string QMRecord::GetOAID() {
    auto& jo = State().jo;
    if (!jo || jo->IsNull())
        return {};
    return jo->Call<std::optional<std::string>>("getOAID").value_or("");
}

std::string QMRecord::GetIMEI() {
    if (!OnAndroid())
        return {};
    try {
        Platform::AndroidJavaObject activity = CurrentActivity();
        Platform::AndroidJavaClass helper("com.qmvd.imeilib.IMEIHelper");
        return helper.CallStatic<std::string>("getIMEI", activity);
    } catch (const std::exception& e) {
        Log::Info(Failure(kImeiFailed, e));
        return {};
    }
}

std::string QMRecord::GetIp() {
    try {
        for (const std::string& address : Platform::SystemInfo::HostAddresses())
            if (address.find(':') == std::string::npos && address.find('.') != std::string::npos)
                return address;
        return {};
    } catch (const std::exception& e) {
        Log::Warning(Failure(kIpFailed, e));
        return {};
    }
}

std::optional<std::string> QMRecord::GetATTState() {
    if (!State().instance)
        return std::nullopt;
    return std::to_string(State().instance->attState);
}

std::string QMRecord::GetDeviceInfo() {
    nlohmann::ordered_json info;
    info["DeviceId"] = Platform::SystemInfo::DeviceUniqueIdentifier();
    info["RAM"] = std::to_string(Platform::SystemInfo::SystemMemorySize());
    info["GPU"] = Platform::SystemInfo::GraphicsDeviceName();
    std::string text = info.dump();
    if (OnAndroid()) {
        Platform::AndroidJavaClass build("android.os.Build");
        nlohmann::ordered_json cpu;
        cpu["CPU"] = build.GetStatic<std::string>("HARDWARE");
        text += cpu.dump(); // two objects back to back, as the peers read it
    }
    return text;
}

} // namespace Vorex::Shell
