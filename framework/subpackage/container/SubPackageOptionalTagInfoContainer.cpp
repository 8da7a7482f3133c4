#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"

#include <exception>
#include <unordered_set>

#include "framework/core/base/TextFormat.h"
#include "framework/core/json/VorexJSON.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/catalogue/OptionalSubpackageInfoFB_generated.h"
#include "framework/subpackage/catalogue/OptionalTagInfoFB_generated.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::CoreBridge;
using Container = SubPackageOptionalTagInfoContainer;

namespace {
std::string CheckedPart(const std::string& part) {
    if (!detail::IsSafeFileNamePart(part))
        throw VorexAssetException(Core::FormatNumbered(detail::kUnsafeName, {part}));
    return part;
}

struct TagInfoJson {
    std::vector<detail::RecordJson> ResFileList;
    Core::OrderedDictionary<std::string, detail::RecordJson> ResFileDic;
    std::vector<std::string> ChunkNames;
    std::string Tag;
    std::optional<std::vector<std::string>> resNameCache;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(TagInfoJson, ResFileList),
                               PLATFORM_JSON_FIELD(TagInfoJson, ResFileDic),
                               PLATFORM_JSON_FIELD(TagInfoJson, ChunkNames), PLATFORM_JSON_FIELD(TagInfoJson, Tag),
                               PLATFORM_JSON_FIELD(TagInfoJson, resNameCache));
    }
};

struct OptionalSubPackageInfo {
    std::vector<std::string> optionalTags;
    Core::OrderedDictionary<std::string, std::vector<std::string>> tag2ResNames;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(OptionalSubPackageInfo, optionalTags),
                               PLATFORM_JSON_FIELD(OptionalSubPackageInfo, tag2ResNames));
    }
};

struct ToJsonObj {
    Core::OrderedDictionary<std::string, TagInfoJson> OptionalTagInfos;
    OptionalSubPackageInfo OptionalPackageInfo;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ToJsonObj, OptionalTagInfos),
                               PLATFORM_JSON_FIELD(ToJsonObj, OptionalPackageInfo));
    }
};
} // namespace

// ---- OptionalTagInfo ----

void Container::OptionalTagInfo::Init(const OptionalTagInfoFB& infoFB) {
    const std::string tableTag = infoFB.Tag() == nullptr ? std::string() : infoFB.Tag()->str();
    if (tableTag != Tag) {
        Platform::Log::Error(Container::kTagMismatchBegin + Tag + Container::kTagMismatchMiddle + tableTag);
        return;
    }
    const auto* entries = infoFB.ResFileInfos();
    const std::size_t entryCount = entries == nullptr ? 0 : entries->size();
    ResFileList = {};
    ResFileList.reserve(entryCount);
    ResFileDic = {};
    ResFileDic.reserve(entryCount);
    ChunkNames = detail::ReadStrings(infoFB.ChunkNames());
    detail::SavePathGuard savePaths;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const auto* entry = entries->Get(static_cast<flatbuffers::uoffset_t>(i));
        const std::string key = detail::EntryKey(*entry);
        if (ResFileDic.count(key) != 0)
            continue;
        auto record = detail::MakeRecord(*entry, key, ChunkNames, savePaths);
        if (!record)
            continue;
        record->AddTag(Tag);
        ResFileList.push_back(record);
        ResFileDic.emplace(key, std::move(record));
    }
}

std::shared_ptr<const Container::Strings> Container::OptionalTagInfo::GetResFileNames() {
    std::lock_guard lock(m_cacheMutex);
    if (resNameCache && resNameCache->size() == ResFileList.size())
        return resNameCache;
    auto names = std::make_shared<Container::Strings>();
    names->reserve(ResFileList.size());
    for (const auto& record : ResFileList)
        names->push_back(record->ResName);
    resNameCache = std::move(names);
    return resNameCache;
}

std::int64_t Container::OptionalTagInfo::AllFileSize() const {
    std::int64_t total = 0;
    for (const auto& record : ResFileList)
        total += record->FileSize();
    return total;
}

// ---- paths and loading ----

std::string Container::SubpackageOptionalTagDescInfoPath() {
    return CoreBridge::VFileSystem::GetVorexSettingPath(OPTIONAL_TAG_DESC_INFO_NAME);
}

std::string Container::GetDescFilePath(const std::string& level) {
    if (level.empty())
        return CoreBridge::VFileSystem::GetVorexSettingPath(OPTIONAL_TAG_DESC_INFO_NAME);
    return CoreBridge::VFileSystem::GetVorexSettingPath(CheckedPart(level) + "_" + OPTIONAL_TAG_DESC_INFO_NAME);
}

std::string Container::GetOptionalTagInfoFilePath(const std::string& tag, const std::string& level) {
    if (level.empty())
        return CoreBridge::VFileSystem::GetVorexSettingPath(std::string(OPTIONAL_TAG_INFO_NAME) + "_" +
                                                            CheckedPart(tag) + ".txt");
    return CoreBridge::VFileSystem::GetVorexSettingPath(CheckedPart(level) + "_" + OPTIONAL_TAG_INFO_NAME + "_" +
                                                        CheckedPart(tag) + ".txt");
}

std::shared_ptr<Container> Container::LoadSubPackageOptionalTagInfoContainer(const std::string& assetLevel) {
    std::shared_ptr<Container> container;
    try {
        if (!assetLevel.empty() && !detail::CheckFileNamePart(assetLevel))
            return std::make_shared<Container>(assetLevel);
        const std::string path = GetDescFilePath(assetLevel);
        if (const auto bytes = detail::ReadVerified<OptionalSubpackageInfoFB>(path)) {
            container = std::make_shared<Container>(assetLevel);
            container->Init(*flatbuffers::GetRoot<OptionalSubpackageInfoFB>(bytes->data()));
            return container;
        }
        Platform::Log::Error(kDescMissing);
        return std::make_shared<Container>(assetLevel);
    } catch (const std::exception& e) {
        Platform::Log::Error(kLoadFailed);
        Platform::Log::Exception(e);
        return container;
    }
}

Container::Clock::time_point Container::GetOptionalTagInfoContainerLastModifyTime(const std::string& level) {
    return detail::LastModifyTime(CoreBridge::OuterPackage::GetRealPath(GetDescFilePath(level)));
}

void Container::Init(const OptionalSubpackageInfoFB& infoFB) {
    for (auto& tag : detail::ReadStrings(infoFB.OptionalTags()))
        OptionalTags.push_back(std::move(tag));
    const auto* entries = infoFB.Tag2ResNames();
    if (entries == nullptr)
        return;
    for (const auto* entry : *entries) {
        const std::int32_t index = entry->TagIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= OptionalTags.size()) {
            Platform::Log::Error(Core::FormatNumbered(detail::kTagIndexOutOfRange,
                                                      {std::to_string(index), std::to_string(OptionalTags.size())}));
            continue;
        }
        const std::string& tag = OptionalTags[static_cast<std::size_t>(index)];
        for (const auto& name : detail::ReadStrings(entry->ResNames())) {
            auto& tags = resFile2Tags[CoreBridge::PathUtil::FormatPathSeparator(name)];
            if (!tags)
                tags = std::make_shared<Strings>();
            tags->push_back(tag);
        }
    }
}

Container::OptionalTagInfoPtr Container::loadTagInfoFile(const std::string& level, const std::string& tag) {
    const std::string path = GetOptionalTagInfoFilePath(tag, level);
    auto info = std::make_shared<OptionalTagInfo>(tag);
    if (const auto bytes = detail::ReadVerified<OptionalTagInfoFB>(path)) {
        info->Init(*flatbuffers::GetRoot<OptionalTagInfoFB>(bytes->data()));
        return info;
    }
    Platform::Log::Error(kTagFileMissing + ("\"" + path + "\""));
    return info;
}

Container::OptionalTagInfoPtr Container::loadTagInfo(const std::string& tag) const {
    return loadTagInfoFile(assetLevel, tag);
}

Container::OptionalTagInfoPtr Container::GetTagInfoData(const std::string& tag) {
    std::lock_guard lock(tagInfoLock);
    if (const auto it = tagInfoByTag.find(tag); it != tagInfoByTag.end())
        return it->second;
    // An unsafe tag names no file: it is logged and cached as an empty record, as a missing file is.
    OptionalTagInfoPtr info =
        detail::CheckFileNamePart(tag) ? loadTagInfo(tag) : std::make_shared<OptionalTagInfo>(tag);
    loadedTagInfos.push_back(info);
    tagInfoByTag.emplace(tag, info);
    return info;
}

void Container::DisposeTagData(const std::string& tag) {
    std::lock_guard lock(tagInfoLock);
    const auto it = tagInfoByTag.find(tag);
    if (it == tagInfoByTag.end())
        return;
    std::erase(loadedTagInfos, it->second);
    tagInfoByTag.erase(it);
}

std::unordered_map<std::string, SubPackageResFileInfoPtr> Container::GetBundleInfoDic(const Strings& tags) {
    std::unordered_map<std::string, SubPackageResFileInfoPtr> result;
    for (const auto& tag : tags)
        for (const auto& record : GetTagInfoData(tag)->ResFileList)
            result.try_emplace(record->ResName, record);
    return result;
}

std::int32_t Container::GetResFileCount(const Strings& tags) {
    std::unordered_set<std::string> names;
    for (const auto& tag : tags)
        for (const auto& record : GetTagInfoData(tag)->ResFileList)
            names.insert(record->ResName);
    return static_cast<std::int32_t>(names.size());
}

bool Container::ContainsTag(const std::string& tagName) const {
    if (tagName.empty())
        return false;
    for (const auto& tag : OptionalTags)
        if (tag == tagName)
            return true;
    return false;
}

bool Container::TryGetResFileInfo(const std::string& name, SubPackageResFileInfoPtr& info) {
    info = nullptr;
    const auto* tags = resFile2Tags.Find(name);
    if (tags == nullptr)
        return false;
    for (const auto& tag : **tags) {
        const auto data = GetTagInfoData(tag);
        if (const auto it = data->ResFileDic.find(name); it != data->ResFileDic.end()) {
            info = it->second;
            return true;
        }
    }
    return false;
}

bool Container::TryGetOptionalBundleInfo(const std::string& name, std::shared_ptr<SubPackageBundleInfo>& info) {
    info = nullptr;
    SubPackageResFileInfoPtr found;
    if (!TryGetResFileInfo(name, found) || !found->IsBundle())
        return false;
    info = std::static_pointer_cast<SubPackageBundleInfo>(found);
    return true;
}

std::unordered_map<std::string, std::shared_ptr<Container::Strings>> Container::GetOptionalResFile2TagsDic() const {
    std::unordered_map<std::string, std::shared_ptr<Strings>> copy;
    for (const auto& [name, tags] : resFile2Tags)
        copy.emplace(name, tags);
    return copy;
}

bool Container::TryGetTagsContainsRes(const std::string& resName, std::shared_ptr<Strings>& tags) const {
    const auto* found = resFile2Tags.Find(resName);
    tags = found == nullptr ? nullptr : *found;
    return found != nullptr;
}

Core::OrderedDictionary<std::string, Container::OptionalTagInfoPtr> Container::LoadedInOrder() {
    std::lock_guard lock(tagInfoLock);
    Core::OrderedDictionary<std::string, OptionalTagInfoPtr> loaded;
    for (const auto& info : loadedTagInfos)
        if (!loaded.ContainsKey(info->Tag))
            loaded.Add(info->Tag, info);
    return loaded;
}

std::string Container::ToJson() {
    ToJsonObj obj;
    for (const auto& [tag, info] : LoadedInOrder()) {
        TagInfoJson json;
        for (const auto& record : info->ResFileList) {
            json.ResFileList.push_back(detail::RecordJson::Of(*record));
            json.ResFileDic.Add(record->ResName, detail::RecordJson::Of(*record));
        }
        json.ChunkNames = info->ChunkNames;
        json.Tag = info->Tag;
        {
            std::lock_guard lock(info->m_cacheMutex);
            if (info->resNameCache)
                json.resNameCache = *info->resNameCache;
        }
        obj.OptionalTagInfos.Add(tag, std::move(json));
    }
    obj.OptionalPackageInfo.optionalTags = OptionalTags;
    for (const auto& [name, tags] : resFile2Tags)
        for (const auto& tag : *tags)
            obj.OptionalPackageInfo.tag2ResNames[tag].push_back(name);
    return Core::VorexJSON::Serialize(obj);
}

void Container::DumpContent(const std::string& filePath) {
    CoreBridge::FileUtil::SaveFileText(detail::Indented(ToJson()), filePath);
}

} // namespace Vorex::Framework::Asset::Subpackage
