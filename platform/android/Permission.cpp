/*
 * Keeps the names of granted permissions in one locked set, which SetGranted changes,
 * HasUserAuthorizedPermission reads and the reset hook empties.
 */
#include "platform/android/Permission.h"

#include <mutex>
#include <set>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Grants {
    std::mutex mutex;
    std::set<std::string> granted; // under mutex
};

// Built on first use, so a call made during static initialisation cannot meet an unconstructed
// set.
Grants& State() {
    static Grants grants;
    return grants;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Permission", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.granted.clear();
});

} // namespace

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.granted.count(permission) != 0;
}

void Permission::RequestUserPermission(const std::string& permission) {
    Journal::Record(kJournalFacility, kRequestCall, {permission});
}

// Repeating a grant, or taking back one never given, leaves the set as it is.
void Permission::SetGranted(const std::string& permission, bool granted) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (granted)
        s.granted.insert(permission);
    else
        s.granted.erase(permission);
}

} // namespace Platform
