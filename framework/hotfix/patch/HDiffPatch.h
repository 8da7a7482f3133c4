// framework/hotfix/patch/HDiffPatch.h
//
// HDiffPatch — applies one file change of a patch manifest during the patch step: moves new and replacing
// files into the patch folder, deletes files, and runs binary diffs through the native patcher "hdiffz",
// checking the MD5 of every patched file before it is accepted. The old file of a diff is handed to the
// patcher by its real path when it lies in writable storage; one only in the built-in package is served
// through the read callback from the stream cache.
//
//     std::string output;
//     auto result = HDiffPatch::HotfixUpdateFiles(info, HotfixPaths::UnzipTempFolder,
//                                                 HotfixPaths::PatchTempFolder, output);
//     // Success with `output` set: move it to info.virtualPath once the step ends.
//
// Every failure ends in a result, never in an exception: HardDiskFull only when the patcher reported a full
// disk, Error for everything else that failed. Every path a record names is confined to the writable package
// before anything is moved, deleted or opened.
// Threads: HotfixUpdateFiles may run on several patch threads at once; it keeps no state of its own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/patch/DiffSourceStreamCache.h"

namespace Vorex::Framework::Hotfix {

struct DiffInfo;

class HDiffPatch {
public:
    static constexpr const char* ManifestFileName = "diffManifest.json";
    static constexpr const char* DiffSuffix = ".patch";
    static constexpr const char* LibraryName = "hdiffz";

    // Log texts, as the update has always written them ({n}: the values in order).
    static constexpr const char* kDeleteError = "ExecutePatch Error Patch Delete File Error: {0} ";
    static constexpr const char* kUpdateError =
        "ExecutePatch Error HDiffPatch.Patch  Path: {0}  PatchType: {1} Error Message: {2}";
    static constexpr const char* kPatchException =
        "HDiffPatch.Patch Exception  Path: {0}  PatchType: {1} Error Message: {2}";
    static constexpr const char* kPatchStreamException =
        "HDiffPatch.PatchStream Exception  Path: {0}  PatchType: {1} Error Message: {2}";
    static constexpr const char* kPatchResError =
        "HDiffPatch.Patch Error res  Path: {0} DiffPath:{1} targetFileSize:{2}  res :{3}";
    static constexpr const char* kNoStream = "ExecutePatch Error HDiffPatch.ReadBytes curFileStream error {0}";
    static constexpr const char* kSeekError =
        "ExecutePatch Error HDiffPatch.ReadBytes SeekError: Please check if andorid streamingAssets be ziped";
    static constexpr const char* kMd5Error =
        "ExecutePatch Error HDiffPatch.OnPatchDllRes File : {0} MD5 Check Error.ori : {1} ,cur :{2}";
    static constexpr const char* kNativeRes = "HDiffPatchz  Execute {0}  res {1}";
    static constexpr const char* kVerifyException = "OnPatchDllRes Exception ";

    // Applies one change: source = diffRootPath/P, target = tempFolder/P for P = diffInfo.virtualPath.
    // `outputVirtualPath` gets the file to move to P afterwards, or stays empty when nothing is to move.
    static HDiffPatchResult HotfixUpdateFiles(const DiffInfo& diffInfo, std::string_view diffRootPath,
                                              std::string_view tempFolder, std::string& outputVirtualPath);

    // The patcher's read callback: fills [begin, end) with the old file's bytes from `offset`.
    static void ReadBytes(const char* fileName, std::int64_t offset, std::uint8_t* begin, std::uint8_t* end);

    // Empties the stream cache (when the update ends).
    static void Clear();

    static DiffSourceStreamCache& StreamCache();
};

} // namespace Vorex::Framework::Hotfix
