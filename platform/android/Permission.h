// platform/android/Permission.h
//
// Permission — Android runtime permissions as the client asks for them. Whether a permission is granted is
// settable state (none granted at start); a request is recorded in the Journal (kJournalFacility,
// kRequestCall, the permission's name) and changes nothing, as the user's answer arrives later on a device.
// Threads: any thread (one lock). The process reset takes every grant back.
#pragma once
#include <string>

namespace Platform {

class Permission {
public:
    static constexpr const char* kJournalFacility = "Permission";
    static constexpr const char* kRequestCall = "RequestUserPermission";

    static bool HasUserAuthorizedPermission(const std::string& permission);
    static void RequestUserPermission(const std::string& permission);

    // For tests: the user's answer.
    static void SetGranted(const std::string& permission, bool granted);
};

} // namespace Platform
