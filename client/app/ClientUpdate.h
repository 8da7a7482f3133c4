// client/app/ClientUpdate.h
//
// The headless client's resource update: the package it installs points the entry behaviour's update at the
// update server the run was given. Threads: any; touches only files.
#pragma once
#include <string>

namespace Vorex::Client {

// A copy of the built-in package at `package`, written into `folder`, whose local update configuration points at
// the update server `releaseUrl` (each configured address keeps its path, the release folder): what a release
// build pointing at its own server would ship. Returns the copy's path; std::runtime_error when the package cannot
// be read or written or has no such configuration. A copy that already points there is left untouched.
std::string PackageForRelease(const std::string& package, const std::string& folder, const std::string& releaseUrl);

// The port of the update server that the copy PackageForRelease left in `folder` points at, or 0 when there is no
// such copy. A server started there again keeps the installed package as it is: a package with another address is
// another build, for which the client rightly clears its writable folder.
int InstalledReleasePort(const std::string& package, const std::string& folder);

} // namespace Vorex::Client
