// framework/hotfix/base/HotfixPaths.h
//
// HotfixPaths — the update's names in the writable package: its work folders, its record and version files, the
// suffix of a file still being written, the package names of the patch archives and the test marker file; and
// the real paths under the writable root that every floor of the library works in. HotfixService repeats these
// names under the same spelling for its callers.
//
// The names are constants only, so a build-side program may use them without linking the library.
// Threads: any; the real paths read the writable package, which start-up sets up once.
#pragma once
#include <string>

namespace Vorex::Framework::Hotfix {

class HotfixPaths {
public:
    static constexpr const char* HotfixTempFolder = "HotFixTemp";
    static constexpr const char* UnzipTempFolder = "HotFixTemp/UnzipTemp";
    static constexpr const char* PatchTempFolder = "HotFixTemp/PatchTemp";
    static constexpr const char* DownloadTempFolder = "HotFixTemp/DownloadTemp";
    static constexpr const char* LocalVerDataFile = "vorex-hf-data.json";
    static constexpr const char* PatchProgressRecordFile = "vorex-hf-record-data.txt";
    static constexpr const char* TempFileSuffix = ".vorextemp";
    static constexpr const char* FirstPackageName = "VorexFirstPackage__";
    static constexpr const char* FullPackageName = "VorexFullPackage__";
    // The test marker file in the writable package.
    static constexpr const char* TestMarkerFile = "kramtset.kramtset";

    // Raised by WritableRoot before the writable package is set up.
    static constexpr const char* kNoWritablePackage = "the writable package is not set up";

    // The writable package's root; raises VorexException (kNoWritablePackage) before it is set up.
    static std::string WritableRoot();
    // OuterPackage::GetRealPath of a virtual path; raises like WritableRoot.
    static std::string WritableRealPath(const std::string& virtualPath);
    // Real path of HotfixTempFolder + "/" + PatchProgressRecordFile in the writable package.
    static std::string PatchProgressRecordPath();
    // DownloadTempFolder + "/" + version: the virtual folder of the archives that lead from `version`.
    static std::string GetDownloadTempFolder(const std::string& version);
};

} // namespace Vorex::Framework::Hotfix
