// framework/subpackage/container/SubPackageBundleInfoContainer.h
//
// SubPackageBundleInfoContainer — one asset level's subpackage catalogue in memory: every resource record in
// catalogue order, the records by name, and the tags (download groups) with the names of their resources.
// Loaded from "SubpackageBundleInfo.txt" (or "{level}_SubpackageBundleInfo.txt") in the settings folder through
// the core bridges only. A missing, unverifiable or refused catalogue is no failure: the container comes back
// empty, so every lookup misses and every size is 0.
// Outside bytes are checked before use: the buffer passes the FlatBuffers verifier, chunk and file indexes are
// range-checked, byte ranges must fit the records' 32-bit fields and save paths must stay under the writable
// root; a refused entry or index is logged and skipped, the rest loads.
// Threads: built on one thread, then read-only; records are shared with their holders.
// Memory: a load makes the records in one block (ResFileNameMap); a record a holder keeps holds that block. The
// load lets the file's buffer go before it makes ResFileList and the tags' name lists, so those and the buffer
// are never held at once.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/subpackage/catalogue/SubpackageCatalogueFormat.h"
#include "framework/subpackage/container/ResFileNameMap.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"

namespace Vorex::Framework::Asset::Subpackage {

struct SubpackageInfoFB;

class SubPackageBundleInfoContainer {
public:
    using Clock = std::chrono::system_clock;
    using Strings = std::vector<std::string>;

    static constexpr const char* SUBPACKAGE_BUNDLE_INFO_NAME = CatalogueFormat::kSubpackageBundleInfoName;
    static constexpr const char* kCatalogueMissing =
        "Can't find file \"SubpackageBundleInfo.txt\", \"SubpackageBundleInfo.txt\" will generate after build "
        "with subpackage.";
    static constexpr const char* kLoadFailed = "LoadSubPackageInfo failed!";
    static constexpr const char* kResFileMissingBegin = "Can't get resfile \"";
    static constexpr const char* kResFileMissingEnd = "\" from subpackageinfo";

    Strings TagSequence;
    std::unordered_map<std::string, Strings> Tag2ResFileDic;
    std::vector<SubPackageResFileInfoPtr> ResFileList;
    // The records of ResFileList by name; they live in one block with the map (see ResFileNameMap).
    ResFileNameMap ResFileDic;
    std::optional<std::string> ChunkListName;

    static std::string SubpackageBundleInfoPath();
    // The settings path of the level's catalogue; raises VorexAssetException for a level outside the safe set.
    static std::string GetContainerFilePath(const std::string& level);
    // Never null unless the load failed before the container was made; see the file comment.
    static std::shared_ptr<SubPackageBundleInfoContainer> LoadSubPackageInfo(const std::string& assetLevel);
    static bool IsExistSubpackageInfo(const std::string& level);
    // Clock::time_point::min() when no file stands on disk; else the later of last-write and creation time.
    static Clock::time_point GetSubPackageInfoLastModifyTime(const std::string& level);

    // Fills the container from a verified catalogue root. A tag listed twice raises VorexAssetException (the
    // load logs it and keeps what was built).
    void Init(const SubpackageInfoFB& infoFB);

    ResFileNameMap& GetBundleInfoDic() { return ResFileDic; }
    std::int32_t GetResFileCount() const { return static_cast<std::int32_t>(ResFileList.size()); }
    bool TryGetResFileInfo(const std::string& name, SubPackageResFileInfoPtr& info) const;
    // True only for a bundle record.
    bool TryGetBundleInfo(const std::string& name, std::shared_ptr<SubPackageBundleInfo>& info) const;
    // `result` points at the container's own list.
    bool TryGetTag2ResFileNames(const std::string& tagName, const Strings*& result) const;
    // False for an empty or white-space-only name.
    bool ContainsTag(const std::string& tagName) const;
    std::int64_t GetResFileSize(const std::string& resFile) const;
    std::int64_t GetResFileListSize(const Strings* resFiles) const;
    double GetTagSize(const std::string& tag) const;
    std::unordered_map<std::string, double> GetTag2Size() const;
    // Each record once: all of them for nullptr, else those listed under at least one of `tags`.
    std::int64_t GetResFileTotalSize(const Strings* tags) const;
    // The container as indented JSON, written with the SaveFileText bridge. A diagnostic only.
    void DumpContent(const std::string& filePath) const;

private:
    // One tag of a catalogue copied out of its buffer, so that a load may let the buffer go before the tags are
    // given their name lists.
    struct TagEntry {
        std::string tag;
        bool hasIndexes = false;
        std::vector<std::int32_t> indexes;
    };
    static std::vector<TagEntry> CopyTags(const SubpackageInfoFB& infoFB);
    // Init in three steps: the records with their map, ResFileList over them, then the tags (which may raise as
    // Init states). A load runs the last two after the buffer is gone.
    void InitRecords(const SubpackageInfoFB& infoFB);
    void ListRecords();
    void InitTags(const std::vector<TagEntry>& tags);
};

} // namespace Vorex::Framework::Asset::Subpackage
