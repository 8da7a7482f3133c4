/*
 * Turns catalogue entries read from a FlatBuffers buffer into file records, refusing those whose
 * chunk index, byte range or save path does not fit. EntryKey gives an entry's key; MakeRecord
 * then asks AcceptEntry before it reads the chunk name or narrows the offset. AcceptEntry leaves
 * the path question to a SavePathGuard, which remembers the folders it has confirmed, so one guard
 * should serve all the entries of a load. VirtualPathRefused is caught within AcceptEntry, and a
 * refusal comes back as false or null.
 */
#include "framework/subpackage/container/detail/CatalogueEntries.h"

#include <cctype>
#include <memory>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage::detail {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;

namespace {
// One past the last byte position that 32 bits can name: positions run from 0 to 4294967295.
constexpr std::uint64_t kRecordReach = std::uint64_t{1} << 32;

std::string Text(const flatbuffers::String* s) {
    return s == nullptr ? std::string() : s->str();
}
} // namespace

bool IsSafeFileNamePart(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool CheckFileNamePart(std::string_view name) {
    if (IsSafeFileNamePart(name))
        return true;
    Platform::Log::Error(Core::FormatNumbered(kUnsafeName, {name}));
    return false;
}

std::string EntryKey(const SubpackageResFileInfoFB& entry) {
    const std::string name = Text(entry.Name());
    return entry.IsBundle() ? name : CoreBridge::PathUtil::FormatPathSeparator(name);
}

SavePathGuard::SavePathGuard() : m_root(CoreBridge::OuterPackage::GetRootPath()) {
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
}

namespace {
// True when VirtualPath::Check would take `path` as it stands: no NUL or back-slash, not absolute, no empty, "."
// or ".." part. Most catalogue paths are like that, and this look allocates nothing; any other path goes through
// Check itself, which refuses it with its own reason or gives its normalised form.
bool IsPlainPart(std::string_view path, std::size_t from, std::size_t to) {
    // A part of three or more characters cannot be "." or "..", and an empty one fails all three
    // cases. In "a//b" the second part runs from 2 to 2, so the path is not plain.
    const std::size_t length = to - from;
    return length > 2 || (length == 1 && path[from] != '.') ||
           (length == 2 && (path[from] != '.' || path[from + 1] != '.'));
}

bool IsPlainRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' ||
        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))))
        return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // Slash and NUL sort at or below '/', while the back-slash lies above it and has to be
        // named apart.
        if (c > '/' && c != '\\')
            continue; // most characters: nothing to look at
        if (c == '\\' || c == '\0')
            return false;
        if (c == '/') {
            if (!IsPlainPart(path, partStart, i))
                return false;
            partStart = i + 1;
        }
    }
    // The loop closes a part only at a slash, so the last one is checked here; a path ending in
    // "/" leaves an empty part and is not plain.
    return IsPlainPart(path, partStart, path.size());
}
} // namespace

// Checks the key and the save path as text, then the save path's folder on disk. For files that
// are not bundles both arguments are the same object, and the check of the second covers the
// first.
void SavePathGuard::Confirm(const std::string& key, const std::string& relative) {
    if (&key != &relative && key != relative && !IsPlainRelative(key))
        Core::FileSystem::VirtualPath::Check(key);
    std::string normalised;
    std::string_view checked = relative;
    if (!IsPlainRelative(relative)) {
        normalised = Core::FileSystem::VirtualPath::Check(relative);
        checked = normalised;
    }
    const auto slash = checked.rfind('/');
    if (slash == std::string_view::npos)
        return; // directly in the root
    const std::string_view folder = checked.substr(0, slash);
    // Entries come grouped by folder: most of them ask for the folder the last one did.
    if (folder == m_lastFolder)
        return;
    // Resolve comes before emplace: when it raises, the folder is not remembered, and the next
    // entry in it is resolved anew.
    if (m_confirmedFolders.find(folder) == m_confirmedFolders.end()) {
        Core::FileSystem::VirtualPath::Resolve(m_root, folder);
        m_confirmedFolders.emplace(folder);
    }
    m_lastFolder = folder;
}

bool AcceptEntry(const SubpackageResFileInfoFB& entry, const std::string& key, std::size_t chunkCount,
                 SavePathGuard& savePaths) {
    const std::int32_t chunk = entry.ChunNameIndex();
    if (chunk < 0 || static_cast<std::size_t>(chunk) >= chunkCount) {
        Platform::Log::Error(
            Core::FormatNumbered(kChunkIndexOutOfRange, {key, std::to_string(chunk), std::to_string(chunkCount)}));
        return false;
    }
    // The record keeps its byte range in 32 bits; a range it cannot hold would fetch the wrong bytes.
    const std::int64_t offset = entry.Offset();
    const std::uint32_t size = entry.Size();
    // The last byte has to fit, not the end: offset 4294967295 passes with size 1 and is refused
    // with size 2. Size 0 is tested apart, since at offset 0 the subtraction would wrap round.
    const bool reachable = offset >= 0 && static_cast<std::uint64_t>(offset) < kRecordReach &&
                           (size == 0 || static_cast<std::uint64_t>(offset) + size - 1 < kRecordReach);
    if (!reachable) {
        Platform::Log::Error(Core::FormatNumbered(kRangeTooLarge, {key, std::to_string(offset), std::to_string(size)}));
        return false;
    }
    // The save path comes from downloadable data: it must stay under the writable root.
    try {
        if (entry.IsBundle())
            savePaths.Confirm(key, AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePath(key));
        else
            savePaths.Confirm(key, key);
    } catch (const Core::FileSystem::VirtualPathRefused& e) {
        Platform::Log::Error(Core::FormatNumbered(kUnsafeSavePath, {key, e.what()}));
        return false;
    }
    return true;
}

SubPackageResFileInfoPtr MakeRecord(const SubpackageResFileInfoFB& entry, const std::string& key,
                                    const std::vector<std::string>& chunkNames, SavePathGuard& savePaths) {
    // After this check the chunk index lies within chunkNames and the offset fits 32 bits, which
    // both casts below rely on, so it must stay first.
    if (!AcceptEntry(entry, key, chunkNames.size(), savePaths))
        return nullptr;
    const auto from = static_cast<std::uint32_t>(entry.Offset());
    const std::string& chunkName = chunkNames[static_cast<std::size_t>(entry.ChunNameIndex())];
    if (entry.IsBundle())
        return std::make_shared<SubPackageBundleInfo>(key, entry.Crc32(), entry.Size(), chunkName, from);
    return std::make_shared<SubPackageOtherInfo>(key, entry.Crc32(), entry.Size(), chunkName, from);
}

std::chrono::system_clock::time_point LastModifyTime(const std::string& realPath) {
    if (!Platform::FileSystem::Exists(realPath))
        return std::chrono::system_clock::time_point::min();
    const auto written = Platform::FileSystem::GetLastWriteTime(realPath);
    const auto created = Platform::FileSystem::GetCreationTime(realPath);
    return written > created ? written : created;
}

std::vector<std::string> ReadStrings(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* strings) {
    std::vector<std::string> out;
    if (strings == nullptr)
        return out;
    out.reserve(strings->size());
    for (const auto* s : *strings)
        out.push_back(Text(s));
    return out;
}

} // namespace Vorex::Framework::Asset::Subpackage::detail

#include <nlohmann/json.hpp>

namespace Vorex::Framework::Asset::Subpackage::detail {

// The braces fill RecordJson by position, so these values must follow the order in which its
// fields are declared.
RecordJson RecordJson::Of(SubPackageResFileInfo& record) {
    return RecordJson{record.ResName, record.ChunkFile, record.Tags.ToOptional(),    record.ChunkFrom,
                      record.ChunkTo, record.Crc32,     record.GetPathPrefixHandle()};
}

std::string Indented(const std::string& json) {
    // ordered_json keeps the keys in the order of the text, where plain nlohmann::json would sort
    // them; text that is not valid JSON makes parse throw.
    return nlohmann::ordered_json::parse(json).dump(4);
}

} // namespace Vorex::Framework::Asset::Subpackage::detail
