// framework/subpackage/container/detail/CatalogueEntries.h
//
// What both catalogue containers do with outside bytes before they trust them: the FlatBuffers verifier over a
// whole buffer, the safe-name rule for levels and tags that become settings-file names, and the making of one
// record from one catalogue entry (chunk index in range, a byte range that the record's 32-bit fields can hold,
// a save path that stays under the writable root). Every refusal is logged with the entry's name and skips
// only that entry.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/catalogue/SubpackageInfoFB_generated.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"

namespace Vorex::Framework::Asset::Subpackage::detail {

inline constexpr const char* kUnsafeName = "subpackage: refused the unsafe level or tag \"{0}\"";
inline constexpr const char* kChunkIndexOutOfRange = "subpackage: entry \"{0}\" names chunk {1} of {2}, skipped";
inline constexpr const char* kRangeTooLarge =
    "subpackage: entry \"{0}\" lies at offset {1} with size {2}, outside the 4 GiB a record can reach, skipped";
inline constexpr const char* kUnsafeSavePath = "subpackage: entry \"{0}\" would be saved outside the package: {1}";
inline constexpr const char* kFileIndexOutOfRange = "subpackage: tag \"{0}\" lists file {1} of {2}, skipped";
inline constexpr const char* kTagIndexOutOfRange = "subpackage: names of tag index {0} of {1} skipped";

// Letters, digits, "_", "-" and "." only, never "." or ".." alone, never empty.
bool IsSafeFileNamePart(std::string_view name);
// IsSafeFileNamePart, logging kUnsafeName when it is not.
bool CheckFileNamePart(std::string_view name);

// True when `bytes` hold a buffer whose root verifies as Table.
template <class Table> bool VerifyRoot(const std::vector<std::uint8_t>& bytes) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    return verifier.VerifyBuffer<Table>(nullptr);
}

// The bytes of the settings file at `virtualPath` (through the bridges) when it exists and its root verifies as
// Table; nullopt otherwise.
template <class Table> std::optional<std::vector<std::uint8_t>> ReadVerified(const std::string& virtualPath) {
    if (!Bridge::CoreBridge::VFileSystem::ExistsFile(virtualPath))
        return std::nullopt;
    auto bytes = Bridge::CoreBridge::VFileSystem::ReadAllBytes(virtualPath);
    if (!bytes || !VerifyRoot<Table>(*bytes))
        return std::nullopt;
    return bytes;
}

// The later of the file's last-write and creation times; Clock::time_point::min() when no file stands there.
std::chrono::system_clock::time_point LastModifyTime(const std::string& realPath);

// Confirms that save paths stay under the writable root (taken once through the bridge). Each path is checked
// lexically; its folder is resolved against the root (symbolic links of existing folders followed) once per
// catalogue load, since a catalogue's entries share a few folders and resolving touches the disk.
class SavePathGuard {
public:
    SavePathGuard();
    // Raises VirtualPathRefused when `key` or its save path `relative` is refused.
    void Confirm(const std::string& key, const std::string& relative);

private:
    struct FolderHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::string m_root;
    std::unordered_set<std::string, FolderHash, std::equal_to<>> m_confirmedFolders;
    std::string m_lastFolder;
};

// Whether the entry under `key` may become a record (chunk index below `chunkCount`, a byte range the record can
// hold, a save path under the root); logs the refusal when not.
bool AcceptEntry(const SubpackageResFileInfoFB& entry, const std::string& key, std::size_t chunkCount,
                 SavePathGuard& savePaths);

// The record of one catalogue entry under `key` (the bundle name, or the separator-normalised path of another
// file), or null with an error logged when the entry is refused.
SubPackageResFileInfoPtr MakeRecord(const SubpackageResFileInfoFB& entry, const std::string& key,
                                    const std::vector<std::string>& chunkNames, SavePathGuard& savePaths);

// The entry's key: the bundle name, or the name with separators normalised through the bridge.
std::string EntryKey(const SubpackageResFileInfoFB& entry);

// A vector's strings, absent ones as empty text.
std::vector<std::string> ReadStrings(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* strings);

} // namespace Vorex::Framework::Asset::Subpackage::detail

#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset::Subpackage::detail {

// A record as the containers' JSON texts show it: its fields by their own names.
struct RecordJson {
    std::string ResName;
    std::string ChunkFile;
    std::optional<std::vector<std::string>> Tags;
    std::uint32_t ChunkFrom = 0;
    std::uint32_t ChunkTo = 0;
    std::int32_t Crc32 = 0;
    std::int32_t pathPrefixHandle = 0;

    static RecordJson Of(SubPackageResFileInfo& record);

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(RecordJson, ResName), PLATFORM_JSON_FIELD(RecordJson, ChunkFile),
                               PLATFORM_JSON_FIELD(RecordJson, Tags), PLATFORM_JSON_FIELD(RecordJson, ChunkFrom),
                               PLATFORM_JSON_FIELD(RecordJson, ChunkTo), PLATFORM_JSON_FIELD(RecordJson, Crc32),
                               PLATFORM_JSON_FIELD(RecordJson, pathPrefixHandle));
    }
};

// Compact JSON text re-written with four-space indentation.
std::string Indented(const std::string& json);

} // namespace Vorex::Framework::Asset::Subpackage::detail
