#include "framework/core/filesystem/InnerPackage.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/SubStream.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/StreamUtils.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/ZipArchive.h"

namespace Vorex::Core::FileSystem {

namespace {

using Platform::ZipArchive;
using Platform::ZipEntryInfo;

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Where the bytes of one combined content file are, resolved once at Init.
struct ContentSource {
    bool present = false;
    std::shared_ptr<ZipArchive> archive; // none for the patch expansion file
    std::string entryName;
    std::string filePath; // the file that holds the bytes: the archive or the patch expansion file
    std::uint64_t size = 0;
    // The bytes lie at this offset of filePath (patch expansion file: 0; stored entry: its data offset) and
    // are read with plain file I/O; -1 reads through the archive's entry stream.
    std::int64_t dataOffset = -1;
    // An archive's file, opened once for positioned reads of its stored bytes (libzip holds the same file
    // open for the archive's life anyway). None for the patch expansion file, which each read opens, so that
    // a read after the file went away fails as it always did.
    std::unique_ptr<Platform::FileStream> file;
};

struct State {
    std::string innerRoot = InnerPackage::kRootBeforeInit;
    bool isAAB = false;
    bool isCombineFileActive = false;
    std::shared_ptr<ZipArchive> baseArchive;
    std::shared_ptr<ZipArchive> splitArchive;
    std::unordered_set<std::string, StringHash, std::equal_to<>> directoryEntries;
    std::optional<std::string> patchExpansionPath;
    std::optional<VFileIndex> fileIndex;
    std::vector<ContentSource> contentSources; // by content index
};

// Replaced as a whole by Init and Reset only, which run before readers exist; read-only in between.
std::shared_ptr<State> g_state = std::make_shared<State>();

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "InnerPackage", [] { InnerPackage::Reset(); });

const State& S() {
    return *g_state;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

struct FoundEntry {
    const ZipArchive* archive = nullptr;
    const ZipEntryInfo* entry = nullptr;
    explicit operator bool() const { return entry != nullptr; }
};

// A file entry of the base archive, else of the split archive.
FoundEntry FindFileEntry(const State& s, const std::string& entryName) {
    for (const auto* archive : {s.baseArchive.get(), s.splitArchive.get()}) {
        if (!archive)
            continue;
        const ZipEntryInfo* e = archive->FindEntry(entryName);
        if (e && !e->IsDirectory())
            return {archive, e};
    }
    return {};
}

// The archive entry of a file the index does not hold; logs kCantFindFile when there is none.
FoundEntry FindFileEntryOrLog(const State& s, const std::string& path) {
    FoundEntry found = FindFileEntry(s, InnerPackage::ToArchiveEntryName(path));
    if (!found)
        Platform::Log::Error(detail::FormatText(InnerPackage::kCantFindFile, {path}));
    return found;
}

std::shared_ptr<ZipArchive> OpenArchive(const std::string& path, State& s) {
    // The installed package is usually open as the built-in package already: read its directory once.
    std::shared_ptr<ZipArchive> archive = Platform::BuiltinPackage::ArchiveAt(path);
    for (const ZipEntryInfo& e : archive->Entries()) {
        if (!e.IsDirectory())
            continue;
        Platform::Log::Error(InnerPackage::kHasDirectory);
        s.directoryEntries.insert(e.name);
    }
    return archive;
}

ContentSource ResolveContentSource(const State& s, std::size_t index) {
    ContentSource src;
    if (index == 0 && s.patchExpansionPath) {
        src.present = true;
        src.filePath = *s.patchExpansionPath;
        src.size = static_cast<std::uint64_t>(
            Platform::FileStream(src.filePath, Platform::FileMode::Open, Platform::FileAccess::Read).Length());
        src.dataOffset = 0;
        return src;
    }
    src.entryName = s.fileIndex->ContentEntryName(index);
    for (const auto& archive : {s.baseArchive, s.splitArchive}) {
        if (!archive)
            continue;
        const ZipEntryInfo* e = archive->FindEntry(src.entryName);
        if (!e || e->IsDirectory())
            continue;
        src.present = true;
        src.archive = archive;
        src.filePath = archive->Path();
        src.size = e->size;
        if (e->IsStored() && !e->encrypted) {
            try {
                src.dataOffset = archive->StoredDataOffset(src.entryName);
            } catch (const Platform::IOException& error) {
                // Reads then go through the archive, which reports the damage where it matters.
                Platform::Log::Warning(error.what());
            }
        }
        if (src.dataOffset >= 0) {
            try {
                src.file = std::make_unique<Platform::FileStream>(src.filePath, Platform::FileMode::Open,
                                                                  Platform::FileAccess::Read);
            } catch (const Platform::IOException&) {
                // Each read then opens the file itself and reports what stops it.
            }
        }
        break;
    }
    return src;
}

void LoadFileIndex(State& s) {
    FoundEntry found = FindFileEntryOrLog(s, VFileIndex::kIndexFileName);
    if (!found) {
        std::string message = detail::FormatText(InnerPackage::kIndexMissing, {VFileIndex::kIndexFileName});
        Platform::Log::Error(message);
        throw VorexException(message);
    }
    std::vector<std::uint8_t> bytes = found.archive->ReadEntry(found.entry->name);
    s.fileIndex = VFileIndex::Load(bytes, s.innerRoot);
    s.contentSources.clear();
    for (std::size_t i = 0; i < s.fileIndex->ContentFileCount(); ++i)
        s.contentSources.push_back(ResolveContentSource(s, i));
}

// The content file of a packed file, after checking that it exists and holds the whole range; logs and
// gives none otherwise.
const ContentSource* RequireContent(const State& s, std::string_view virtualPath, const VFileEntry& e) {
    const ContentSource& src = s.contentSources[static_cast<std::size_t>(e.VfileContentIndex())];
    if (!src.present) {
        Platform::Log::Error(detail::FormatText(InnerPackage::kCantFindContentFile, {src.entryName}));
        return nullptr;
    }
    if (e.Offset() > src.size || e.Length() > src.size - e.Offset()) {
        Platform::Log::Error(
            detail::FormatText(InnerPackage::kPackedFileOutOfRange,
                               {virtualPath, std::to_string(e.Offset()), std::to_string(e.Length()),
                                src.archive ? src.entryName : src.filePath, std::to_string(src.size)}));
        return nullptr;
    }
    return &src;
}

std::unique_ptr<Platform::Stream> OpenContentStream(const ContentSource& src) {
    if (src.dataOffset >= 0) {
        auto file =
            std::make_unique<Platform::FileStream>(src.filePath, Platform::FileMode::Open, Platform::FileAccess::Read);
        file->Seek(src.dataOffset, Platform::SeekOrigin::Begin);
        return file;
    }
    return src.archive->OpenEntryStream(src.entryName);
}

[[noreturn]] void ThrowEndedEarly(const std::string& what) {
    throw Platform::EndOfStreamException("Content file '" + what + "' ended early");
}

void ReadExactly(Platform::Stream& stream, std::span<std::uint8_t> out, const std::string& what) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        std::size_t ask = std::min<std::size_t>(out.size() - filled, std::numeric_limits<std::int32_t>::max());
        std::int32_t got = StreamUtils::ReadBytes(stream, out.subspan(filled, ask), static_cast<std::int32_t>(ask));
        filled += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < ask)
            ThrowEndedEarly(what);
    }
}

// Fills `out` from `offset` of the file with positioned reads.
void ReadExactlyAt(const Platform::FileStream& file, std::span<std::uint8_t> out, std::uint64_t offset,
                   const std::string& what) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        std::int32_t got = file.ReadAt(out.subspan(filled), static_cast<std::int64_t>(offset + filled));
        if (got <= 0)
            ThrowEndedEarly(what);
        filled += static_cast<std::size_t>(got);
    }
}

bool Lookup(const State& s, std::string_view virtualPath, VFileEntry& entry) {
    if (!s.fileIndex) {
        entry = VFileEntry();
        return false;
    }
    return s.fileIndex->TryGetEntry(virtualPath, entry);
}

} // namespace

void InnerPackage::Init(const InnerPackageSettings& settings) {
    auto state = std::make_shared<State>();
    try {
        state->isAAB = settings.isAAB;
        const std::string& dataPath = Platform::Application::DataPath();
        const std::string& streamingAssets = Platform::Application::StreamingAssetsPath();
        state->innerRoot = streamingAssets + "/";

        if (auto candidate = GetPatchExpansionCandidate(dataPath);
            candidate && Platform::FileSystem::Exists(*candidate))
            state->patchExpansionPath = *candidate;

        std::string splitPath = GetSplitApkPath(dataPath);
        bool splitMissing = state->isAAB && !Platform::FileSystem::Exists(splitPath);

        state->baseArchive = OpenArchive(dataPath, *state);
        if (state->isAAB && !splitMissing)
            state->splitArchive = OpenArchive(splitPath, *state);
        if (state->isAAB) {
            // Built-in full paths of an app bundle point into the split archive, where the assets live.
            std::string root = streamingAssets;
            if (!splitMissing)
                ReplaceAll(root, kBaseApkMarker, kSplitApkMarker);
            state->innerRoot = root + "/";
        }

        // The settings reader may read through this package: it sees the archives, not yet an index.
        g_state = state;
        state->isCombineFileActive = settings.isCombineFile ? settings.isCombineFile() : true;
        if (state->isCombineFileActive)
            LoadFileIndex(*state);
    } catch (...) {
        g_state = std::make_shared<State>();
        throw;
    }
}

void InnerPackage::Reset() {
    g_state = std::make_shared<State>();
}

bool InnerPackage::ExistsFile(std::string_view virtualPath) {
    const State& s = S();
    std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    VFileEntry entry;
    return Lookup(s, path, entry) || static_cast<bool>(FindFileEntry(s, ToArchiveEntryName(path)));
}

bool InnerPackage::ExistsDirectory(std::string_view virtualPath) {
    const State& s = S();
    std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    VFileEntry entry;
    if (Lookup(s, path, entry))
        return true;
    std::string name = ToArchiveEntryName(path);
    if (s.directoryEntries.count(name))
        return true;
    // Zip folder entries end with "/"; a path written without it names the same folder.
    return !name.empty() && name.back() != '/' && s.directoryEntries.count(name + "/");
}

std::unique_ptr<Platform::Stream> InnerPackage::OpenReadStream(std::string_view virtualPath) {
    const State& s = S();
    std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    VFileEntry e;
    if (Lookup(s, path, e)) {
        const ContentSource* src = RequireContent(s, path, e);
        if (!src)
            return nullptr;
        return std::make_unique<SubStream>(OpenContentStream(*src), static_cast<std::int64_t>(e.Offset()),
                                           static_cast<std::int64_t>(e.Length()));
    }
    FoundEntry found = FindFileEntryOrLog(s, path);
    if (!found)
        return nullptr;
    return found.archive->OpenEntryStream(found.entry->name);
}

std::optional<std::vector<std::uint8_t>> InnerPackage::ReadAllBytes(std::string_view virtualPath) {
    const State& s = S();
    std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    VFileEntry e;
    if (Lookup(s, path, e)) {
        const ContentSource* src = RequireContent(s, path, e);
        if (!src)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(e.Length());
        const std::string& what = src->archive ? src->entryName : src->filePath;
        if (src->dataOffset >= 0) {
            // Plain file bytes: positioned reads, on the kept file when there is one. Many small packed files
            // are read this way, so one read call each matters.
            std::unique_ptr<Platform::FileStream> opened;
            const Platform::FileStream* file = src->file.get();
            if (!file) {
                opened = std::make_unique<Platform::FileStream>(src->filePath, Platform::FileMode::Open,
                                                                Platform::FileAccess::Read);
                file = opened.get();
            }
            ReadExactlyAt(*file, bytes, static_cast<std::uint64_t>(src->dataOffset) + e.Offset(), what);
            return bytes;
        }
        std::unique_ptr<Platform::Stream> stream = OpenContentStream(*src);
        // A seek from the content file's start; a compressed entry skips by inflating.
        StreamUtils::ReadBytes(*stream, {}, e.Offset(), 0, Platform::SeekOrigin::Current);
        ReadExactly(*stream, bytes, what);
        return bytes;
    }
    FoundEntry found = FindFileEntryOrLog(s, path);
    if (!found)
        return std::nullopt;
    return found.archive->ReadEntry(found.entry->name);
}

std::int64_t InnerPackage::GetFileSize(std::string_view virtualPath) {
    const State& s = S();
    std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    VFileEntry e;
    if (Lookup(s, path, e))
        return e.Length();
    if (FoundEntry found = FindFileEntryOrLog(s, path))
        return static_cast<std::int64_t>(found.entry->size);
    return 0;
}

std::string InnerPackage::GetFullPath(std::string_view virtualPath) {
    return S().innerRoot + std::string(virtualPath);
}

bool InnerPackage::TryGetFileEntry(std::string_view bundlePath, std::string& filePath, std::uint64_t& offset) {
    const State& s = S();
    VFileEntry e;
    if (bundlePath.starts_with(s.innerRoot) && Lookup(s, bundlePath.substr(s.innerRoot.size()), e)) {
        std::string key = Framework::PathUtil::FormatPathSeparator(bundlePath.substr(s.innerRoot.size()));
        if (const ContentSource* src = RequireContent(s, key, e)) {
            filePath = src->archive ? s.fileIndex->ContentFilePath(static_cast<std::size_t>(e.VfileContentIndex()))
                                    : src->filePath;
            offset = e.Offset();
            return true;
        }
    }
    filePath = std::string(bundlePath);
    offset = 0;
    return false;
}

bool InnerPackage::IsInnerPath(std::string_view path) {
    return path.starts_with(S().innerRoot);
}

bool InnerPackage::IsCombineFile() {
    return S().isCombineFileActive;
}

std::string InnerPackage::InnerRoot() {
    return S().innerRoot;
}

bool InnerPackage::IsAAB() {
    return S().isAAB;
}

std::optional<std::string> InnerPackage::PatchExpansionPath() {
    return S().patchExpansionPath;
}

bool InnerPackage::TryGetIndexEntry(std::string_view virtualPath, VFileEntry& entry) {
    return Lookup(S(), virtualPath, entry);
}

bool InnerPackage::IndexContains(std::string_view virtualPath) {
    VFileEntry entry;
    return Lookup(S(), virtualPath, entry);
}

std::string InnerPackage::ToArchiveEntryName(std::string_view path) {
    return VFileIndex::kArchiveAssetsPrefix + std::string(path);
}

std::string InnerPackage::GetSplitApkPath(std::string_view dataPath) {
    std::size_t slash = dataPath.rfind('/');
    std::string folder = slash == std::string_view::npos ? std::string() : std::string(dataPath.substr(0, slash + 1));
    return folder + kSplitApkName;
}

std::optional<std::string> InnerPackage::GetPatchExpansionCandidate(std::string_view dataPath) {
    if (!dataPath.ends_with(kExpansionSuffix))
        return std::nullopt;
    std::size_t slash = dataPath.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : dataPath.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? dataPath : dataPath.substr(slash + 1);
    // "main.<version>.<package>.obb" -> "patch.<version>.<package>.obb"
    if (name.size() < 4)
        return std::nullopt;
    std::string candidate = std::string(kPatchPrefix) + std::string(name.substr(4));
    return folder.empty() ? candidate : std::string(folder) + "/" + candidate;
}

} // namespace Vorex::Core::FileSystem
