// client/shell/record/QMRecord.h
//
// QMRecord — the client's one contact with the install-attribution and event-analytics services: it starts both
// (Init), sends the install, first-open and open events itself, offers the static recording operations to the
// shell and the game code, reads device identifiers and builds the device description sent with every
// attribution event. Once-per-installation events keep their keys in the engine's stored preferences: a key that
// exists means done; it is written even where the event is not sent (the editor, platforms other than Android
// and iOS). The services' keys and addresses are deployment settings (Settings), never literals, never logged.
// Threads: main thread.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/android/AndroidJavaObject.h"
#include "platform/engine/Behaviour.h"

namespace Vorex::Shell {

class QMRecord : public Platform::Behaviour {
public:
    struct Settings {
        std::string attributionDevKey;  // 22 letters and digits
        std::string analyticsAppId;     // 32 lower-case hexadecimal digits
        std::string analyticsServerUrl; // the collection server's address
    };
    // Set by the client from its configuration before Init.
    static inline Settings settings;

    static constexpr const char* PHONE_STATE_PERMISSION = "android.permission.READ_PHONE_STATE";
    static constexpr const char* kObjectName = "QMRecord";
    static constexpr const char* kInstallKey = "af_app_install";
    static constexpr const char* kFirstOpenKey = "first_open_time";
    static constexpr const char* kFirstLoginKey = "af_app_first_login";
    static constexpr const char* kSourceKey = "install_source";
    static constexpr const char* kInstallTimeKey = "first_install_time";
    static constexpr int kAutoTrackMask = 51; // app start, app end, app crash, app install
    static constexpr const char* kAndroidIdFailed = "ttttttttttGetAndroidId: ";
    static constexpr const char* kGaidFailed = "ttttttttttGetGAID: ";
    static constexpr const char* kImeiFailed = "ttttttttttGetGetIMEI: ";
    static constexpr const char* kIpFailed = "获取IP地址失败: ";

    static QMRecord& Instance();
    // The component when it exists (null before the first Instance).
    static QMRecord* Existing();

    void Init();
    std::string GetTDDistinctId() const;
    std::string source() const;
    std::string GetSource() const { return source(); }
    void SetSource(const std::string& value);
    std::int64_t installTime() const;
    void SetInstallTime(std::int64_t value);

    std::string idfa;
    int attState = 0;

    // Conversion-data callbacks of the attribution service.
    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string&) {}
    void onAppOpenAttribution(const std::string&) {}
    void onAppOpenAttributionFailure(const std::string&) {}

    static void RecordAppsFlyerInInstall();
    static void RecordAppsFlyerInFirstOpen();
    static void RecordAppsFlyerInOpenGame();
    static void RecordAppsFlyerInFirstRun(const std::string& value);
    static void RecordAppsFlyerInLogin(const std::string& value);
    static void RecordAppsFlyerInLogin();
    static void RecordAppsFlyerInFirstLogin();
    static void RecordAppsFlyerInInputName();
    static void RecordAppsFlyerInNewbie(const std::string& value);
    static void RecordAppsFlyerInStartBattle(const std::string& value);
    static void RecordAppsFlyerInBattleEnd(const std::string& value);
    static void RecordAppsFlyerEvent(const std::string& eventKey, const std::string& value);

    static void RecordTDEvent(const std::string& eventKey, const nlohmann::json& value);
    static void RecordTDEvent(const std::string& eventKey, const std::map<std::string, nlohmann::json>& dic);
    static void SetTDAUser(const std::string& key, const nlohmann::json& value);
    static void SetTDAUser(const std::map<std::string, nlohmann::json>& dic);
    static void SetTDALogin(const std::string& uid);
    static void ClearSuperProperties();

    static std::string GetAndroidId();
    static std::string GetGAID();
    // Empty while the helper does not exist or answers null; a Java failure reaches the caller.
    static std::string GetOAID();
    static std::string GetIMEI();
    static std::string GetIp();
    // None while the component does not exist.
    static std::optional<std::string> GetATTState();
    // {"DeviceId":..,"RAM":..,"GPU":..}, on Android followed directly by {"CPU":..}.
    static std::string GetDeviceInfo();

private:
    static void RequestOAID();
};

} // namespace Vorex::Shell
