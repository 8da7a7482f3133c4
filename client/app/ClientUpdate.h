// client/app/ClientUpdate.h
//
// A built-in package pointing its update at a given server, as a release build pointing at its own server ships
// one (the start-up benchmark runs on such a copy; the client itself gives the address as configuration).
//
// Threads: any; touches only files.
#pragma once
#include <string>

namespace Vorex::Client {

// A copy of the built-in package at `package`, written into `folder`, whose local update configuration points at
// the update server `releaseUrl` (each configured address keeps its path): what a release
// build pointing at its own server would ship. Returns the copy's path; std::runtime_error when the package cannot
// be read or written or has no such configuration. A copy that already points there is left untouched.
std::string PackageForRelease(const std::string& package, const std::string& folder, const std::string& releaseUrl);

} // namespace Vorex::Client
