// framework/subpackage/container/SubPackageOptionalTagInfoContainer.h
//
// SubPackageOptionalTagInfoContainer — the optional tags of one asset level: the description
// ("SubpackageOptionalTagDescInfo.txt" or "{level}_SubpackageOptionalTagDescInfo.txt": the tags and, per tag, its
// resource names) loaded whole, and each tag's records ("SubpackageOptionalTagInfo_{tag}.txt" or
// "{level}_SubpackageOptionalTagInfo_{tag}.txt") read on first need and cached until DisposeTagData. A missing
// tag file is cached as an empty record after one log line. Outside bytes are checked as in
// SubPackageBundleInfoContainer; levels and tags outside the safe set never become file names.
// Threads: the description (OptionalTags, resFile2Tags) is filled by Init before the container is handed out
// and only read afterwards. The tag cache is guarded by tagInfoLock, and a tag's file is read while the lock is
// held, so threads asking for one tag read it once. A record handed out stays valid after DisposeTagData.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/json/OrderedDictionary.h"
#include "framework/subpackage/catalogue/SubpackageCatalogueFormat.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"

namespace Vorex::Framework::Asset::Subpackage {

struct OptionalSubpackageInfoFB;
struct OptionalTagInfoFB;

class SubPackageOptionalTagInfoContainer;

// One tag's records. It stands at namespace scope (the container names it OptionalTagInfo too) so that
// light headers can declare it without the container.
class OptionalTagInfo {
public:
    explicit OptionalTagInfo(std::string tag) : Tag(std::move(tag)) {}

    std::vector<SubPackageResFileInfoPtr> ResFileList;
    std::unordered_map<std::string, SubPackageResFileInfoPtr> ResFileDic;
    std::vector<std::string> ChunkNames;
    std::string Tag;

    // Leaves the record empty, with the mismatch logged, when the table's tag differs from Tag.
    void Init(const OptionalTagInfoFB& infoFB);
    // The records' names in order; the same list object while the records are unchanged.
    std::shared_ptr<const std::vector<std::string>> GetResFileNames();
    std::int64_t AllFileSize() const;

private:
    friend class SubPackageOptionalTagInfoContainer;
    std::mutex m_cacheMutex;
    std::shared_ptr<const std::vector<std::string>> resNameCache; // under m_cacheMutex
};

class SubPackageOptionalTagInfoContainer {
public:
    using Clock = std::chrono::system_clock;
    using Strings = std::vector<std::string>;

    static constexpr const char* OPTIONAL_TAG_DESC_INFO_NAME = CatalogueFormat::kOptionalTagDescInfoName;
    static constexpr const char* OPTIONAL_TAG_INFO_NAME = CatalogueFormat::kOptionalTagInfoName;
    static constexpr const char* kDescMissing =
        "Can't find file \"SubpackageOptionalTagDescInfo.txt\",\"SubpackageOptionalTagDescInfo.txt\" will generate "
        "after build with subpackage.";
    static constexpr const char* kLoadFailed = "LoadSubPackageInfo failed!";
    static constexpr const char* kTagFileMissing = "Can't find file ";
    static constexpr const char* kTagMismatchBegin = "OptionalResFileInfo:";
    static constexpr const char* kTagMismatchMiddle = " not equal infoFB:";

    // One tag's records; the same class that AssetFwd.h declares as Subpackage::OptionalTagInfo.
    using OptionalTagInfo = Subpackage::OptionalTagInfo;
    using OptionalTagInfoPtr = std::shared_ptr<OptionalTagInfo>;

    explicit SubPackageOptionalTagInfoContainer(std::string level) : assetLevel(std::move(level)) {}

    std::string assetLevel;
    Strings OptionalTags;
    // Resource name (separators normalised) to the optional tags that list it, in description order.
    Vorex::Core::OrderedDictionary<std::string, std::shared_ptr<Strings>> resFile2Tags;

    static std::string SubpackageOptionalTagDescInfoPath();
    // Raise VorexAssetException for a level or tag outside the safe set.
    static std::string GetDescFilePath(const std::string& level);
    static std::string GetOptionalTagInfoFilePath(const std::string& tag, const std::string& level);
    static std::shared_ptr<SubPackageOptionalTagInfoContainer>
    LoadSubPackageOptionalTagInfoContainer(const std::string& assetLevel);
    static Clock::time_point GetOptionalTagInfoContainerLastModifyTime(const std::string& level);

    void Init(const OptionalSubpackageInfoFB& infoFB);
    OptionalTagInfoPtr GetTagInfoData(const std::string& tag);
    OptionalTagInfoPtr loadTagInfo(const std::string& tag) const;
    void DisposeTagData(const std::string& tag);
    std::unordered_map<std::string, SubPackageResFileInfoPtr> GetBundleInfoDic(const Strings& tags);
    std::int32_t GetResFileCount(const Strings& tags);
    bool ContainsTag(const std::string& tagName) const;
    bool TryGetResFileInfo(const std::string& name, SubPackageResFileInfoPtr& info);
    bool TryGetOptionalBundleInfo(const std::string& name, std::shared_ptr<SubPackageBundleInfo>& info);
    std::unordered_map<std::string, std::shared_ptr<Strings>> GetOptionalResFile2TagsDic() const;
    bool TryGetTagsContainsRes(const std::string& resName, std::shared_ptr<Strings>& tags) const;
    std::string ToJson();
    void DumpContent(const std::string& filePath);

    // Reads one tag file; a missing or unverifiable one gives an empty record after one log line.
    static OptionalTagInfoPtr loadTagInfoFile(const std::string& level, const std::string& tag);

private:
    std::mutex tagInfoLock;
    std::vector<OptionalTagInfoPtr> loadedTagInfos;                                  // under tagInfoLock
    std::unordered_map<std::string, OptionalTagInfoPtr> tagInfoByTag;                // under tagInfoLock
    Vorex::Core::OrderedDictionary<std::string, OptionalTagInfoPtr> LoadedInOrder(); // a copy taken under tagInfoLock
};

} // namespace Vorex::Framework::Asset::Subpackage
