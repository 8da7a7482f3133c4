// client/app/InstalledVerify.h
//
// The client's check of what is installed ("vorex-client --verify"): every installed file against its catalogue
// (the files the update installed against the installed-files catalogue, by size and MD5; every bundle in the
// writable package against the bundle catalogue's CRC-32, which covers the subpackage's bundles too), each failure
// on one line ("verify: damaged <path>: <why>"), what fails repaired (an update's file fetched again whole for its
// version from the release's whole-file folder, a subpackage bundle dropped with its ready marks and fetched
// again through the subpackage steps), then one summary line (kSummary).
#pragma once
#include <string>

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// {0} files checked, {1} damaged, {2} repaired, {3} on the built-in package's version, {4} not repaired.
inline constexpr const char* kVerifySummary = "verify: {0} installed files checked against their catalogues: {1} "
                                              "damaged, {2} repaired, {3} fell back to the built-in package, {4} "
                                              "not repaired";

// After the framework has started (main thread). `server` empty: nothing is fetched, a damaged file is not
// repaired. Returns 0 when nothing is left damaged, 1 otherwise.
int VerifyInstalled(Platform::Engine& engine, const std::string& server);

} // namespace Vorex::Client
