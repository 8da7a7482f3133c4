/*
 * Stands in for two SDKs by writing their calls to the journal; no event leaves through this code.
 * The two identifiers that callers can read back are the only state, kept in one record behind one
 * mutex. They hold whatever the setters last stored, until a process reset restores the
 * installation id's default and empties the distinct id.
 */
#include "platform/sdk/Attribution.h"

#include <mutex>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// One mutex guards both ids, although they're served by different classes.
struct Ids {
    std::mutex mutex;
    std::string installationId = AttributionSdk::kDefaultInstallationId; // under mutex
    std::string distinctId;                                              // under mutex
};

// A function-local static is built on first use, so it's ready even for a call made while other
// globals are still being initialised.
Ids& State() {
    static Ids ids;
    return ids;
}

// Initialising this constant is what registers the reset; its value is never read, hence
// maybe_unused. The reset takes the same mutex as the accessors, so a concurrent reader gets the
// old id or the new one, not a mixture.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "AttributionSdk", [] {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.installationId = AttributionSdk::kDefaultInstallationId;
        s.distinctId.clear();
    });

// Lets the journal show whether a key was supplied without containing its text.
const char* SetOrUnset(const std::string& secret) {
    return secret.empty() ? "unset" : "set";
}

} // namespace

void AttributionSdk::Init(const std::string& devKey, const std::string& appId) {
    Journal::Record(kJournalFacility, "Init", {SetOrUnset(devKey), SetOrUnset(appId)});
}

void AttributionSdk::Start() {
    Journal::Record(kJournalFacility, "Start");
}

// Returns a copy made while the lock is held; a reference would be read after the lock is gone.
std::string AttributionSdk::InstallationId() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.installationId;
}

// The name comes first, then one key=value entry per pair in the caller's order, with repeated
// keys kept: {"level", "3"} becomes "level=3".
void AttributionSdk::SendEvent(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> args{name};
    for (const auto& [key, value] : values)
        args.push_back(key + "=" + value);
    Journal::Record(kJournalFacility, "SendEvent", std::move(args));
}

void AttributionSdk::SetInstallationId(std::string id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.installationId = std::move(id);
}

void AnalyticsSdk::Init(const std::string& appId, const std::string& serverUrl) {
    Journal::Record(kJournalFacility, "Init", {SetOrUnset(appId), SetOrUnset(serverUrl)});
}

void AnalyticsSdk::EnableAutoTrack(int mask) {
    Journal::Record(kJournalFacility, "EnableAutoTrack", {std::to_string(mask)});
}

// The JSON is recorded as given, without being parsed, so malformed text is accepted too.
void AnalyticsSdk::Track(const std::string& eventName, const std::string& propertiesJson) {
    Journal::Record(kJournalFacility, "Track", {eventName, propertiesJson});
}

void AnalyticsSdk::UserSet(const std::string& propertiesJson) {
    Journal::Record(kJournalFacility, "UserSet", {propertiesJson});
}

// Leaves the stored distinct id alone: DistinctId returns the same value before and after a login.
void AnalyticsSdk::Login(const std::string& accountId) {
    Journal::Record(kJournalFacility, "Login", {accountId});
}

void AnalyticsSdk::ClearSuperProperties() {
    Journal::Record(kJournalFacility, "ClearSuperProperties");
}

// Empty until SetDistinctId is called, and again after a process reset.
std::string AnalyticsSdk::DistinctId() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.distinctId;
}

void AnalyticsSdk::SetDistinctId(std::string id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.distinctId = std::move(id);
}

} // namespace Platform
