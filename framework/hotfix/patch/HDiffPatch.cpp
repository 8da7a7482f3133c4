// framework/hotfix/patch/HDiffPatch.cpp
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/StreamUtils.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "platform/nativeload/NativeEntry.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

namespace {

using Core::FormatNumbered;
using Core::FileSystem::InnerPackage;
using Core::FileSystem::OuterPackage;
using Core::FileSystem::VFileSystem;
using Core::FileSystem::VirtualPath;

// The patcher's entry points, bound on first use; the library stays loaded for the process.
struct Patcher {
    // Members are initialised in the order they are declared, so the library must stand before the
    // two entry points looked up in it.
    std::shared_ptr<Platform::NativeLibrary> library = Platform::NativeLibrary::Load(HDiffPatch::LibraryName);
    decltype(&::patch_entry_with_name) byName = VOREX_NATIVE_ENTRY(*library, patch_entry_with_name);
    decltype(&::patch_entry_with_stream) byStream = VOREX_NATIVE_ENTRY(*library, patch_entry_with_stream);
};

// The static is built once, on the first call, even with several threads. If loading throws, it
// stays unbuilt and the next call tries again; Patch calls this inside its try blocks so that such
// a failure becomes a failed patch.
const Patcher& Native() {
    static const Patcher patcher;
    return patcher;
}

// Used for log texts. The last return covers a number that matches no enumerator.
const char* TypeName(PatchType type) {
    switch (type) {
    case PatchType::DIFF:
        return "DIFF";
    case PatchType::DELETE:
        return "DELETE";
    case PatchType::NEW:
        return "NEW";
    case PatchType::REPLACE:
        return "REPLACE";
    }
    return "UNKNOWN";
}

// "temp" and "temp/" both give "temp/Lua/a.lua" for "Lua/a.lua". An empty folder gives the path
// alone, without a leading slash.
std::string Combine(std::string_view folder, const std::string& path) {
    if (folder.empty())
        return path;
    std::string joined(folder);
    if (joined.back() != '/')
        joined += '/';
    return joined + path;
}

// Looks at the writable copy only. Verify uses it to accept a file that already has the wanted
// content although the patch itself gave no usable output.
bool HasTargetMd5(const std::string& path, const DiffInfo& info) {
    return OuterPackage::Exists(path) && MD5Util::GetMD5FromFile(VFileSystem::GetRealPath(path)) == info.fileMd5;
}

void DeleteIfPresent(const std::string& virtualPath) {
    if (OuterPackage::Exists(virtualPath))
        VFileSystem::DeleteFile(virtualPath);
}

// A writable copy is patched by its real path; without one, the patcher reads the old file through
// ReadBytes. Exceptions are logged and become -1, so the caller has just the code to judge.
int32_t Patch(const std::string& path, const std::string& diffReal, const std::string& tempReal) {
    int32_t res = -1;
    if (OuterPackage::Exists(path)) {
        try {
            res = Native().byName(VFileSystem::GetRealPath(path).c_str(), diffReal.c_str(), tempReal.c_str());
        } catch (const std::exception& e) {
            HotfixLogger::LogError({FormatNumbered(HDiffPatch::kPatchException, {path, "DIFF", e.what()})});
            res = -1;
        }
    } else {
        DiffSourceStreamCache& cache = HDiffPatch::StreamCache();
        try {
            // Opened before the patcher runs so that each ReadBytes call for this path finds the
            // same entry, and its failed flag can be read afterwards.
            const auto entry = cache.GetStream(path);
            const std::int64_t size = InnerPackage::GetFileSize(path);
            res = Native().byStream(path.c_str(), size, diffReal.c_str(), tempReal.c_str(), &HDiffPatch::ReadBytes);
            // Bytes the callback could not give make the output suspect whatever the patcher concluded.
            if (entry->failed)
                res = -1;
        } catch (const std::exception& e) {
            HotfixLogger::LogError({FormatNumbered(HDiffPatch::kPatchStreamException, {path, "DIFF", e.what()})});
            res = -1;
        }
        // Stands after the handler so that the stream is closed and the entry pooled after a
        // logged exception as well.
        cache.ReleaseStream(path);
    }
    if (res != HDIFFZ_OK)
        HotfixLogger::LogError(
            {FormatNumbered(HDiffPatch::kPatchResError, {path, diffReal, tempReal, std::to_string(res)})});
    return res;
}

// Decides by the MD5 of the output, not by the patcher's code alone. The output path is set only
// when a file was moved to the target; success because the writable copy is already new leaves it
// empty.
HDiffPatchResult Verify(int32_t res, const DiffInfo& info, const std::string& path, const std::string& target,
                        const std::string& tempVirtual, std::string& outputVirtualPath) {
    try {
        if (res == HDIFFZ_OK && OuterPackage::Exists(tempVirtual)) {
            const std::string md5 = MD5Util::GetMD5FromFile(VFileSystem::GetRealPath(tempVirtual));
            if (md5 == info.fileMd5) {
                VFileSystem::MoveOuterPackageFile(tempVirtual, target, true);
                outputVirtualPath = target;
                return HDiffPatchResult::Success;
            }
            VFileSystem::DeleteFile(tempVirtual);
            if (HasTargetMd5(path, info))
                return HDiffPatchResult::Success; // the writable copy already is the new version
            HotfixLogger::LogError({FormatNumbered(HDiffPatch::kMd5Error, {path, info.fileMd5, md5})});
            return HDiffPatchResult::Error;
        }
        // Reached when the patcher failed or left no output. A full disk keeps its own result,
        // unless the check below finds the file already at the new version.
        auto result = res == HDIFFZ_DISK_FULL ? HDiffPatchResult::HardDiskFull : HDiffPatchResult::Error;
        // No temporary output outlives a failed patch.
        DeleteIfPresent(tempVirtual);
        if (HasTargetMd5(path, info))
            result = HDiffPatchResult::Success;
        if (res != HDIFFZ_OK)
            HotfixLogger::LogError({FormatNumbered(HDiffPatch::kNativeRes, {path, std::to_string(res)})});
        return result;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(HDiffPatch::kVerifyException) + e.what()});
        return HDiffPatchResult::Error;
    }
}

HDiffPatchResult Update(const DiffInfo& info, std::string_view diffRootPath, std::string_view tempFolder,
                        std::string& outputVirtualPath) {
    // A record escaping the package (".." parts, absolute, NUL) is refused before anything is touched.
    const std::string path = VirtualPath::Check(info.virtualPath);
    // With "unzip" and "temp" as folders, "Lua/a.lua" has the source "unzip/Lua/a.lua" and the
    // target "temp/Lua/a.lua". Moves and diffs write under the target, while a delete acts on the
    // path itself.
    const std::string source = Combine(diffRootPath, path);
    const std::string target = Combine(tempFolder, path);
    switch (info.patchType) {
    case PatchType::NEW:
    case PatchType::REPLACE:
        // A missing unpacked file would make the move do nothing: that change was never placed.
        if (!OuterPackage::Exists(source))
            throw HotfixException("the unpacked file is missing: " + source, HotfixError::UnzipError);
        VFileSystem::MoveOuterPackageFile(source, target, true);
        outputVirtualPath = target;
        return HDiffPatchResult::Success;
    case PatchType::DELETE:
        // Without a writable copy there is nothing to delete, so repeating a finished delete
        // succeeds.
        if (!OuterPackage::Exists(path))
            return HDiffPatchResult::Success;
        try {
            // Comes before the delete, so if it throws, the file is left in place and the change
            // fails.
            ReplacedFiles::Keep(path);
            VFileSystem::DeleteFile(path);
        } catch (const std::exception& e) {
            HotfixLogger::LogError({FormatNumbered(HDiffPatch::kDeleteError, {e.what()})});
            return HDiffPatchResult::Error;
        }
        // A delete that did not happen fails the step, as the step's rule says.
        return OuterPackage::Exists(path) ? HDiffPatchResult::Error : HDiffPatchResult::Success;
    case PatchType::DIFF: {
        // The patcher writes to a temporary name beside the target, so an unchecked output does
        // not stand under the target's name; Verify moves it there once its MD5 matches.
        const std::string tempVirtual = target + HotfixPaths::TempFileSuffix;
        const std::string tempReal = VFileSystem::GetRealPath(tempVirtual);
        const std::string diffReal = VFileSystem::GetRealPath(source) + HDiffPatch::DiffSuffix;
        VFileSystem::EnsureFolder(target);
        const int32_t res = Patch(path, diffReal, tempReal);
        return Verify(res, info, path, target, tempVirtual, outputVirtualPath);
    }
    }
    return HDiffPatchResult::Error;
}

} // namespace

// Turns standard exceptions from the work below into a logged Error. The output path is cleared at
// the start and again on an exception, so it is non-empty only when a file was placed.
HDiffPatchResult HDiffPatch::HotfixUpdateFiles(const DiffInfo& diffInfo, std::string_view diffRootPath,
                                               std::string_view tempFolder, std::string& outputVirtualPath) {
    outputVirtualPath.clear();
    switch (diffInfo.patchType) {
    case PatchType::DIFF:
    case PatchType::DELETE:
    case PatchType::NEW:
    case PatchType::REPLACE:
        break;
    default:
        return HDiffPatchResult::Error; // an unknown kind of change touches nothing
    }
    try {
        return Update(diffInfo, diffRootPath, tempFolder, outputVirtualPath);
    } catch (const std::exception& e) {
        HotfixLogger::LogError(
            {FormatNumbered(kUpdateError, {diffInfo.virtualPath, TypeName(diffInfo.patchType), e.what()})});
        outputVirtualPath.clear();
        return HDiffPatchResult::Error;
    }
}

// Called back by the patcher for a range of the old file. It returns nothing, so a failure is
// reported through the entry's failed flag, which Patch reads afterwards, and the bytes that could
// not be read are set to zero.
void HDiffPatch::ReadBytes(const char* fileName, std::int64_t offset, std::uint8_t* begin, std::uint8_t* end) {
    // Declared outside the try so that the handler can still mark the entry. It is null there if
    // GetStream itself threw.
    std::shared_ptr<DiffSourceStream> entry;
    try {
        entry = StreamCache().GetStream(fileName);
        if (!entry->stream) {
            HotfixLogger::LogError({FormatNumbered(kNoStream, {fileName})});
            entry->failed = true;
            std::fill(begin, end, std::uint8_t{0});
            return;
        }
        Platform::Stream& stream = *entry->stream;
        if (stream.CanSeek()) {
            stream.Seek(offset, Platform::SeekOrigin::Begin);
            entry->position = offset;
        } else {
            HotfixLogger::LogError({kSeekError});
            // A stream that cannot seek can only go on from where it stands: any other offset would hand the
            // patcher bytes of the wrong place.
            if (offset != entry->position) {
                // After 8192 bytes read, a request at 8192 goes on from there, while one at 4096
                // ends here.
                entry->failed = true;
                std::fill(begin, end, std::uint8_t{0});
                return;
            }
        }
        // Goes through the entry's buffer in pieces: 10000 bytes are read as 4096, 4096 and 1808.
        while (begin < end) {
            const auto want =
                static_cast<std::int32_t>(std::min<std::ptrdiff_t>(DiffSourceStream::BufferSize, end - begin));
            const std::int32_t got = Core::StreamUtils::ReadBytes(stream, entry->buffer, want);
            // Moves begin past the copied bytes, so the fills below and in the handler zero only
            // what is still missing.
            begin = std::copy_n(entry->buffer.begin(), got, begin);
            entry->position += got;
            if (got < want) {
                // Only what was read is copied; the rest is zeroed and the patch fails.
                entry->failed = true;
                std::fill(begin, end, std::uint8_t{0});
                return;
            }
        }
    } catch (...) {
        // Nothing may cross back into the patcher.
        HotfixLogger::LogError({FormatNumbered(kNoStream, {fileName})});
        if (entry)
            entry->failed = true;
        std::fill(begin, end, std::uint8_t{0});
    }
}

void HDiffPatch::Clear() {
    StreamCache().ClearAll();
}

namespace {
// Initialising this constant registers the reset at program start; its value is not read in this
// code.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HDiffPatch", [] { HDiffPatch::Clear(); });
} // namespace

// Built on first use, so it does not depend on the order in which static objects of different
// sources are initialised.
DiffSourceStreamCache& HDiffPatch::StreamCache() {
    static DiffSourceStreamCache cache;
    return cache;
}

} // namespace Vorex::Framework::Hotfix
