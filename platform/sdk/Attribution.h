// platform/sdk/Attribution.h
//
// The recording install-attribution SDK and the recording event-analytics SDK. Every call is recorded in the
// Journal under the SDK's facility with its arguments (an event as its name followed by "key=value" per value, in
// order; analytics properties as their JSON text); the ids the SDKs answer are settable. Keys and addresses passed
// to Init are recorded only as "set" / "unset", never their values.
// Threads: any thread.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class AttributionSdk {
public:
    static constexpr const char* kJournalFacility = "AttributionSdk";
    static constexpr const char* kDefaultInstallationId = "attribution-installation-id";

    static void Init(const std::string& devKey, const std::string& appId);
    static void Start();
    static std::string InstallationId();
    static void SendEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values);

    static void SetInstallationId(std::string id);
};

class AnalyticsSdk {
public:
    static constexpr const char* kJournalFacility = "AnalyticsSdk";

    static void Init(const std::string& appId, const std::string& serverUrl);
    static void EnableAutoTrack(int mask);
    static void Track(const std::string& eventName, const std::string& propertiesJson);
    static void UserSet(const std::string& propertiesJson);
    static void Login(const std::string& accountId);
    static void ClearSuperProperties();
    // Empty until set.
    static std::string DistinctId();

    static void SetDistinctId(std::string id);
};

} // namespace Platform
