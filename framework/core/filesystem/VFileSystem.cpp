#include "framework/core/filesystem/VFileSystem.h"

#include <exception>
#include <mutex>
#include <tuple>

#include "framework/core/base/Exceptions.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSourceStack.h"
#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/InnerPackageSource.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/OuterPackageSource.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/StreamUtils.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/json/JsonFields.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Vorex::Core::FileSystem {

namespace {

using Collections::ArgumentException;
using Collections::ArgumentNullException;
using Framework::PathUtil;

constexpr const char* kNoWritableRoot = "The writable package is not set up yet (OuterPackage::Init).";

// One deferred move. Sources and destinations are real paths under the app's writable folder.
struct PendingMove {
    std::string source;
    std::string destination;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(PendingMove, source), PLATFORM_JSON_FIELD(PendingMove, destination));
    }
};

struct MoveRecord {
    std::vector<PendingMove> moves;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(MoveRecord, moves)); }
};

std::mutex g_moveLock; // serialises writers of the move record

std::mutex g_checkerMutex;
VFileSystem::OuterPackageChecker g_checker; // written under g_checkerMutex

// The two packages mounted again (a test may have stacked other sources) and no writable-file checker.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "VFileSystem", [] {
        VFileSystem::InstallPackageSources();
        VFileSystem::SetOuterPackageChecker(nullptr);
    });

// Every virtual path enters here: "\" becomes "/", and a path that would climb out of a package is refused.
std::string Normalise(std::string_view virtualPath) {
    VirtualPath::RefuseEscape(virtualPath);
    return PathUtil::FormatPathSeparator(virtualPath);
}

std::string RequirePath(std::string_view virtualPath, const char* paramName = "virtualPath") {
    if (virtualPath.empty())
        throw ArgumentNullException(paramName);
    return Normalise(virtualPath);
}

// The writable real path, or none before the writable package has a root. A symbolic link planted inside the
// writable root may point anywhere: the path is refused when, links followed, it leaves the root.
std::optional<std::string> WritablePath(const std::string& normalised) {
    if (!OuterPackage::IsInitialized())
        return std::nullopt;
    return VirtualPath::Confine(OuterPackage::GetRootPath(), OuterPackage::GetRealPath(normalised));
}

std::string RequireWritablePath(const std::string& normalised) {
    auto path = WritablePath(normalised);
    if (!path)
        throw VorexException(kNoWritableRoot);
    return *path;
}

std::optional<std::string> ExistingWritableFile(const std::string& normalised) {
    auto path = WritablePath(normalised);
    if (path && Platform::FileSystem::Exists(*path))
        return path;
    return std::nullopt;
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void EnsureParentFolder(const std::string& realPath) {
    const std::string parent = ParentOf(realPath);
    if (!parent.empty())
        Platform::FileSystem::CreateDirectory(parent);
}

// The text of the first source that holds the file.
std::string ReadText(const std::string& normalised, TextEncoding encoding) {
    auto stream = VFileSystem::Sources().OpenRead(normalised);
    if (!stream)
        throw Platform::FileNotFoundException("Could not find file '" + normalised + "'.");
    StreamCloser closer{stream.get()};
    return DecodeTextWithMark(StreamUtils::ReadAllBytes(*stream), encoding);
}

void MountPackageSources(FileSourceStack& stack) {
    stack.Clear();
    stack.Mount(std::make_shared<OuterPackageSource>(), FileSourceStack::kWritablePackagePriority);
    stack.Mount(std::make_shared<InnerPackageSource>(), FileSourceStack::kBuiltinPackagePriority);
}

std::string MoveRecordPath() {
    return OuterPackage::GetRealPath(VFileSystem::kMoveRecordFileName);
}

// Moves stay inside the app's writable folder, which holds the writable package and the update's work folders.
std::string MoveRoot() {
    return PathUtil::FormatPathSeparator(Platform::Application::PersistentDataPath());
}

MoveRecord ParseMoveRecord(const std::string& text) {
    return Platform::JsonRecord::FromJson<MoveRecord>(text);
}

} // namespace

const std::vector<std::string>& VFileSystem::MarkerFiles() {
    static const std::vector<std::string> markers{AssetModuleDeleteRedundantFileMarkFilePath};
    return markers;
}

FileSourceStack& VFileSystem::Sources() {
    // Born with the two packages, so that every read walks them from the first call on, launcher or not.
    static const std::unique_ptr<FileSourceStack> stack = [] {
        auto sources = std::make_unique<FileSourceStack>();
        MountPackageSources(*sources);
        return sources;
    }();
    return *stack;
}

void VFileSystem::InstallPackageSources() {
    MountPackageSources(Sources());
}

std::string VFileSystem::GetVorexSettingPath(std::string_view fileName) {
    return kVorexSettingFolder + std::string(fileName);
}
std::string VFileSystem::GetBuildinSettingPath(std::string_view fileName) {
    return kBuildinSettingFolder + std::string(fileName);
}
std::string VFileSystem::GetInApkSettingPath(std::string_view fileName) {
    return kInApkSettingFolder + std::string(fileName);
}
std::string VFileSystem::GetEditorSettingPath(std::string_view fileName) {
    return kEditorSettingFolder + std::string(fileName);
}
std::string VFileSystem::GetRealVorexSettingPath(std::string_view fileName) {
    return GetRealPath(GetVorexSettingPath(fileName));
}

bool VFileSystem::ExistsFile(std::string_view virtualPath) {
    return Sources().ExistsFile(RequirePath(virtualPath));
}

bool VFileSystem::ExistsDirectory(std::string_view virtualPath) {
    return Sources().ExistsDirectory(RequirePath(virtualPath));
}

bool VFileSystem::Exists(std::string_view virtualPath) {
    return ExistsFile(virtualPath) || ExistsDirectory(virtualPath);
}

std::string VFileSystem::GetRealPath(std::string_view virtualPath) {
    const std::string path = RequirePath(virtualPath);
    if (auto real = Sources().GetRealPath(path))
        return *std::move(real);
    // Where a write would create it.
    if (auto writable = WritablePath(path))
        return *std::move(writable);
    return OuterPackage::GetRealPath(path);
}

std::string VFileSystem::GetAssetsFolderRealPath(std::string_view virtualPath) {
    return InnerPackage::GetFullPath(RequirePath(virtualPath));
}

std::string VFileSystem::GetInnerVirtualPath(std::string_view fullPath) {
    if (fullPath.empty())
        throw ArgumentNullException("realPath");
    const std::string prefix = PathUtil::FormatPathSeparator(Platform::Application::DataPath() + "/");
    const std::string normalised = PathUtil::FormatPathSeparator(fullPath);
    // Only a path that starts with the data folder lies in it.
    if (normalised.size() < prefix.size() || normalised.compare(0, prefix.size(), prefix) != 0) {
        throw ArgumentException(Platform::FormatText(kNotAValidFullPath, {normalised}));
    }
    return normalised.substr(prefix.size());
}

bool VFileSystem::IsObbBuild() {
    return InApkSetting::LoadSetting().obbMode != VorexObbBuild::None;
}

std::unique_ptr<Platform::Stream> VFileSystem::OpenFile(std::string_view virtualPath, Platform::FileMode fileMode,
                                                        Platform::FileAccess fileAccess) {
    const std::string path = RequirePath(virtualPath);
    using Platform::FileAccess;
    using Platform::FileMode;
    if (fileAccess == FileAccess::Read && fileMode != FileMode::Open)
        throw ArgumentException(kModeAccessMismatch);
    if (fileAccess == FileAccess::Read)
        return Sources().OpenRead(path);
    const std::string real = RequireWritablePath(path);
    EnsureParentFolder(real);
    // The confinement check above saw no link out; refusing a link at the last part keeps one planted since
    // from redirecting the write.
    return std::make_unique<Platform::FileStream>(real, fileMode, fileAccess, Platform::FileLinks::Refuse);
}

std::optional<std::vector<std::uint8_t>> VFileSystem::ReadAllBytes(std::string_view virtualPath) {
    const std::string path = RequirePath(virtualPath);
    auto bytes = Sources().ReadAllBytes(path);
    if (!bytes)
        Platform::Log::Error(kNoInnerFile + path);
    return bytes;
}

std::string VFileSystem::ReadAllText(std::string_view virtualPath) {
    return ReadAllText(virtualPath, TextEncoding::UTF8);
}

std::string VFileSystem::ReadAllText(std::string_view virtualPath, TextEncoding encoding) {
    return ReadText(RequirePath(virtualPath), encoding);
}

std::vector<std::string> VFileSystem::ReadAllLines(std::string_view virtualPath, TextEncoding encoding) {
    return SplitLines(ReadText(RequirePath(virtualPath), encoding));
}

void VFileSystem::WriteAllText(std::string_view virtualPath, std::string_view content) {
    // Always the writable copy, even when only the built-in package holds the file: the built-in package is
    // read-only (an archive on the device).
    WriteBytes(virtualPath, EncodeText(content, TextEncoding::UTF8, false));
}

void VFileSystem::WriteBytes(std::string_view virtualPath, std::span<const std::uint8_t> bytes) {
    const std::string path = RequirePath(virtualPath);
    const std::string real = RequireWritablePath(path);
    EnsureParentFolder(real);
    Platform::FileSystem::ReplaceAtomically(real, bytes);
}

void VFileSystem::CreateDirectory(std::string_view virtualPath) {
    Platform::FileSystem::CreateDirectory(RequireWritablePath(RequirePath(virtualPath)));
}

void VFileSystem::CreateParentDirectory(std::string_view virtualPath) {
    const std::string path = RequirePath(virtualPath);
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        CreateDirectory(path.substr(0, slash));
}

void VFileSystem::EnsureFolder(std::string_view virtualPath) {
    FileUtil::EnsureFolder(RequireWritablePath(Normalise(virtualPath)));
}

void VFileSystem::DeleteFile(std::string_view virtualPath) {
    const auto writable = ExistingWritableFile(Normalise(virtualPath));
    if (writable)
        FileUtil::DeleteFile(*writable);
}

void VFileSystem::DeleteFileFullPath(const std::string& fullPath) {
    if (Platform::FileSystem::Exists(fullPath))
        FileUtil::DeleteFile(fullPath);
}

void VFileSystem::MoveOuterPackageFile(std::string_view sourceVirtualPath, std::string_view destinationVirtualPath,
                                       bool overWrite) {
    const std::string source = Normalise(sourceVirtualPath);
    const std::string destination = Normalise(destinationVirtualPath);
    if (!OuterPackage::IsInitialized())
        return;
    // Both ends are confined before the source is even looked at: a link must not bring an outside file in.
    const std::string sourcePath = *WritablePath(source);
    const std::string destinationPath = *WritablePath(destination);
    if (!OuterPackage::Exists(source))
        return;
    FileUtil::MoveFile(sourcePath, destinationPath, overWrite);
}

void VFileSystem::MoveFileOnNextLanch(const std::string& src, const std::string& dest) {
    if (!OuterPackage::IsInitialized())
        throw VorexException(kNoWritableRoot);
    // A move record can only ever name files of the app's writable folder.
    const std::string root = MoveRoot();
    const std::string source = VirtualPath::ResolveReal(root, src);
    const std::string destination = VirtualPath::ResolveReal(root, dest);

    std::lock_guard lock(g_moveLock);
    const std::string recordPath = MoveRecordPath();
    MoveRecord record;
    if (Platform::FileSystem::Exists(recordPath)) {
        try {
            record = ParseMoveRecord(FileUtil::LoadFileText(recordPath));
        } catch (const Platform::JsonException& e) {
            // A damaged record is replaced below by one that holds only this move.
            Platform::Log::Error(e.what());
            record = MoveRecord{};
        }
    }
    record.moves.push_back({source, destination});
    // Replaced through a temporary file and a rename: the moves recorded so far survive any failure here.
    const std::string text = Platform::JsonRecord::ToJson(record);
    Platform::FileSystem::ReplaceAtomically(recordPath,
                                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void VFileSystem::ClearAllCacheFiles() {
    OuterPackage::ForceDeleteOutPackageFilesOnNextLaunch();
}

void VFileSystem::SetOuterPackageChecker(OuterPackageChecker checker) {
    std::lock_guard lock(g_checkerMutex);
    g_checker = std::move(checker);
}

void VFileSystem::CheckOuterPackageFile(CheckFinish onFinish, std::int32_t checkType, CheckProcess onProcess) {
    OuterPackageChecker checker;
    {
        std::lock_guard lock(g_checkerMutex);
        checker = g_checker;
    }
    if (!checker) {
        Platform::Log::Error("VFileSystem.CheckOuterPackageFile: no writable-package checker is installed.");
        return;
    }
    checker(std::move(onFinish), checkType, std::move(onProcess));
}

void VFileSystem::InitCDNUrl(std::string_view) {}

void VFileSystem::ApplyPendingMoves() {
    try {
        if (!OuterPackage::IsInitialized())
            return;
        const std::string recordPath = MoveRecordPath();
        if (!Platform::FileSystem::Exists(recordPath))
            return;
        MoveRecord record;
        try {
            record = ParseMoveRecord(FileUtil::LoadFileText(recordPath));
        } catch (const Platform::JsonException& e) {
            Platform::Log::Error(e.what());
        }
        const std::string root = MoveRoot();
        for (const auto& move : record.moves) {
            std::string source;
            std::string destination;
            try {
                // The record is a file: it is confined like any path read from a file.
                source = VirtualPath::ResolveReal(root, move.source);
                destination = VirtualPath::ResolveReal(root, move.destination);
            } catch (const VirtualPathRefused& e) {
                Platform::Log::Error(e.what());
                continue;
            }
            if (Platform::FileSystem::Exists(source)) {
                // One rename replaces the destination, so it is never missing in between.
                EnsureParentFolder(destination);
                Platform::FileSystem::Move(source, destination, true);
            }
        }
        FileUtil::DeleteFile(recordPath);
    } catch (const std::exception& e) {
        // The record stays, so its moves are tried again at the next launch.
        Platform::Log::Error(e.what());
    }
}

} // namespace Vorex::Core::FileSystem
