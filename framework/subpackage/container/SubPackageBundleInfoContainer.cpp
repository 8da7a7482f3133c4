#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <unordered_set>

#include "framework/core/base/TextFormat.h"
#include "framework/core/json/OrderedDictionary.h"
#include "framework/core/json/VorexJSON.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::CoreBridge;

namespace {
constexpr const char* kDuplicateTag = "the catalogue lists the tag \"{0}\" twice";

struct ContainerJson {
    std::vector<std::string> TagSequence;
    Core::OrderedDictionary<std::string, std::vector<std::string>> Tag2ResFileDic;
    std::vector<detail::RecordJson> ResFileList;
    Core::OrderedDictionary<std::string, detail::RecordJson> ResFileDic;
    std::optional<std::string> ChunkListName;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(ContainerJson, TagSequence), PLATFORM_JSON_FIELD(ContainerJson, Tag2ResFileDic),
            PLATFORM_JSON_FIELD(ContainerJson, ResFileList), PLATFORM_JSON_FIELD(ContainerJson, ResFileDic),
            PLATFORM_JSON_FIELD(ContainerJson, ChunkListName));
    }
};
} // namespace

std::string SubPackageBundleInfoContainer::SubpackageBundleInfoPath() {
    return CoreBridge::VFileSystem::GetVorexSettingPath(SUBPACKAGE_BUNDLE_INFO_NAME);
}

std::string SubPackageBundleInfoContainer::GetContainerFilePath(const std::string& level) {
    if (level.empty())
        return CoreBridge::VFileSystem::GetVorexSettingPath(SUBPACKAGE_BUNDLE_INFO_NAME);
    if (!detail::IsSafeFileNamePart(level))
        throw VorexAssetException(Core::FormatNumbered(detail::kUnsafeName, {level}));
    return CoreBridge::VFileSystem::GetVorexSettingPath(level + "_" + SUBPACKAGE_BUNDLE_INFO_NAME);
}

std::shared_ptr<SubPackageBundleInfoContainer>
SubPackageBundleInfoContainer::LoadSubPackageInfo(const std::string& assetLevel) {
    std::shared_ptr<SubPackageBundleInfoContainer> container;
    try {
        if (!assetLevel.empty() && !detail::CheckFileNamePart(assetLevel))
            return std::make_shared<SubPackageBundleInfoContainer>();
        const std::string path = GetContainerFilePath(assetLevel);
        // A buffer that fails the verifier is treated as no catalogue at all.
        if (auto bytes = detail::ReadVerified<SubpackageInfoFB>(path)) {
            container = std::make_shared<SubPackageBundleInfoContainer>();
            const SubpackageInfoFB& root = *flatbuffers::GetRoot<SubpackageInfoFB>(bytes->data());
            container->InitRecords(root);
            // The buffer goes before the tags' name lists are made: the file and those lists are never held at
            // once, which keeps the load's peak memory near the file and the records.
            auto tags = CopyTags(root);
            bytes.reset();
            container->ListRecords();
            container->InitTags(tags);
            return container;
        }
        Platform::Log::Error(kCatalogueMissing);
        return std::make_shared<SubPackageBundleInfoContainer>();
    } catch (const std::exception& e) {
        Platform::Log::Error(kLoadFailed);
        Platform::Log::Exception(e);
        return container;
    }
}

bool SubPackageBundleInfoContainer::IsExistSubpackageInfo(const std::string& level) {
    return CoreBridge::VFileSystem::ExistsFile(GetContainerFilePath(level));
}

SubPackageBundleInfoContainer::Clock::time_point
SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime(const std::string& level) {
    return detail::LastModifyTime(CoreBridge::OuterPackage::GetRealPath(GetContainerFilePath(level)));
}

void SubPackageBundleInfoContainer::Init(const SubpackageInfoFB& infoFB) {
    InitRecords(infoFB);
    ListRecords();
    InitTags(CopyTags(infoFB));
}

std::vector<SubPackageBundleInfoContainer::TagEntry>
SubPackageBundleInfoContainer::CopyTags(const SubpackageInfoFB& infoFB) {
    std::vector<TagEntry> copied;
    const auto* tags = infoFB.TagInfos();
    if (tags == nullptr)
        return copied;
    copied.reserve(tags->size());
    for (const auto* tagInfo : *tags) {
        TagEntry& entry = copied.emplace_back();
        entry.tag = tagInfo->Tag() == nullptr ? std::string() : tagInfo->Tag()->str();
        if (const auto* indexes = tagInfo->FileIndexs()) {
            entry.hasIndexes = true;
            entry.indexes.assign(indexes->begin(), indexes->end());
        }
    }
    return copied;
}

void SubPackageBundleInfoContainer::InitRecords(const SubpackageInfoFB& infoFB) {
    Tag2ResFileDic.clear();
    TagSequence.clear();
    const auto* entries = infoFB.ResFileInfos();
    const std::size_t entryCount = entries == nullptr ? 0 : entries->size();
    ResFileList = {};
    auto block = std::make_shared<RecordBlock>(entryCount);
    ResFileDic = ResFileNameMap(block);
    ChunkListName = infoFB.ChunkListName() == nullptr ? std::nullopt : std::optional(infoFB.ChunkListName()->str());
    const std::vector<std::string>& chunkNames = block->ChunkNames() = detail::ReadStrings(infoFB.ChunNames());

    // Each entry's key is made one entry ahead, so that its slot of the map is on its way from memory while the
    // entry before it is checked; a key that fails is raised when its own entry's turn comes.
    struct Ahead {
        std::string key;
        std::uint32_t hash = 0;
        std::exception_ptr failed;
    } next;
    const auto makeAhead = [&](std::size_t i) {
        try {
            next.key = detail::EntryKey(*entries->Get(static_cast<flatbuffers::uoffset_t>(i)));
            next.hash = ResFileNameMap::Hash(next.key);
            ResFileDic.Prefetch(next.hash);
        } catch (...) {
            next.failed = std::current_exception();
        }
    };
    if (entryCount > 0)
        makeAhead(0);

    detail::SavePathGuard savePaths;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const auto* entry = entries->Get(static_cast<flatbuffers::uoffset_t>(i));
        if (next.failed)
            std::rethrow_exception(next.failed);
        std::string key = std::move(next.key);
        const std::uint32_t hash = next.hash;
        if (i + 1 < entryCount)
            makeAhead(i + 1);
        const auto probe = ResFileDic.Look(key, hash);
        if (probe.found || !detail::AcceptEntry(*entry, key, chunkNames.size(), savePaths))
            continue;
        const auto from = static_cast<std::uint32_t>(entry->Offset());
        const std::string& chunk = chunkNames[static_cast<std::size_t>(entry->ChunNameIndex())];
        constexpr SubPackageResFileInfo::SharedChunkName shared;
        if (entry->IsBundle())
            block->Emplace<SubPackageBundleInfo>(shared, std::move(key), entry->Crc32(), entry->Size(), chunk, from);
        else
            block->Emplace<SubPackageOtherInfo>(shared, std::move(key), entry->Crc32(), entry->Size(), chunk, from);
        ResFileDic.Insert(probe, block->Size() - 1);
    }
}

void SubPackageBundleInfoContainer::ListRecords() {
    // The block holds the records in catalogue order, each at its map position.
    ResFileList.reserve(ResFileDic.size());
    for (std::size_t i = 0; i < ResFileDic.size(); ++i)
        ResFileList.push_back(ResFileDic.Share(i));
}

void SubPackageBundleInfoContainer::InitTags(const std::vector<TagEntry>& tags) {
    for (const TagEntry& tagEntry : tags) {
        const std::string& tag = tagEntry.tag;
        TagSequence.push_back(tag);
        auto [it, added] = Tag2ResFileDic.try_emplace(tag);
        if (!added)
            throw VorexAssetException(Core::FormatNumbered(kDuplicateTag, {tag}));
        if (!tagEntry.hasIndexes)
            continue;
        const auto& indexes = tagEntry.indexes;
        const auto shared = std::make_shared<const std::string>(tag);
        it->second.reserve(std::min<std::size_t>(indexes.size(), ResFileList.size()));
        for (const std::int32_t index : indexes) {
            if (index < 0 || static_cast<std::size_t>(index) >= ResFileList.size()) {
                Platform::Log::Error(Core::FormatNumbered(
                    detail::kFileIndexOutOfRange, {tag, std::to_string(index), std::to_string(ResFileList.size())}));
                continue;
            }
            const auto& record = ResFileList[static_cast<std::size_t>(index)];
            record->AddTag(shared);
            it->second.push_back(record->ResName);
        }
    }
}

bool SubPackageBundleInfoContainer::TryGetResFileInfo(const std::string& name, SubPackageResFileInfoPtr& info) const {
    info = ResFileDic.Find(name);
    return info != nullptr;
}

bool SubPackageBundleInfoContainer::TryGetBundleInfo(const std::string& name,
                                                     std::shared_ptr<SubPackageBundleInfo>& info) const {
    info = nullptr;
    auto record = ResFileDic.Find(name);
    if (record == nullptr || !record->IsBundle())
        return false;
    info = std::static_pointer_cast<SubPackageBundleInfo>(std::move(record));
    return true;
}

bool SubPackageBundleInfoContainer::TryGetTag2ResFileNames(const std::string& tagName, const Strings*& result) const {
    const auto it = Tag2ResFileDic.find(tagName);
    result = it == Tag2ResFileDic.end() ? nullptr : &it->second;
    return result != nullptr;
}

bool SubPackageBundleInfoContainer::ContainsTag(const std::string& tagName) const {
    const bool blank = std::all_of(tagName.begin(), tagName.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    return !blank && Tag2ResFileDic.count(tagName) != 0;
}

std::int64_t SubPackageBundleInfoContainer::GetResFileSize(const std::string& resFile) const {
    if (resFile.empty())
        return 0;
    if (const auto record = ResFileDic.Find(resFile))
        return record->FileSize();
    Platform::Log::Error(std::string(kResFileMissingBegin) + resFile + kResFileMissingEnd);
    return 0;
}

std::int64_t SubPackageBundleInfoContainer::GetResFileListSize(const Strings* resFiles) const {
    std::int64_t total = 0;
    if (resFiles != nullptr)
        for (const auto& name : *resFiles)
            total += GetResFileSize(name);
    return total;
}

double SubPackageBundleInfoContainer::GetTagSize(const std::string& tag) const {
    const auto it = Tag2ResFileDic.find(tag);
    return it == Tag2ResFileDic.end() ? 0.0 : static_cast<double>(GetResFileListSize(&it->second));
}

std::unordered_map<std::string, double> SubPackageBundleInfoContainer::GetTag2Size() const {
    std::unordered_map<std::string, double> sizes;
    for (const auto& [tag, names] : Tag2ResFileDic)
        sizes.emplace(tag, static_cast<double>(GetResFileListSize(&names)));
    return sizes;
}

std::int64_t SubPackageBundleInfoContainer::GetResFileTotalSize(const Strings* tags) const {
    std::int64_t total = 0;
    for (const auto& record : ResFileList) {
        bool counted = tags == nullptr;
        if (!counted && record->Tags) {
            const auto& own = *record->Tags;
            counted = std::any_of(tags->begin(), tags->end(), [&](const std::string& t) {
                return std::find(own.begin(), own.end(), t) != own.end();
            });
        }
        if (counted)
            total += record->FileSize();
    }
    return total;
}

void SubPackageBundleInfoContainer::DumpContent(const std::string& filePath) const {
    ContainerJson json;
    json.TagSequence = TagSequence;
    for (const auto& tag : TagSequence)
        if (const auto it = Tag2ResFileDic.find(tag);
            it != Tag2ResFileDic.end() && !json.Tag2ResFileDic.ContainsKey(tag))
            json.Tag2ResFileDic.Add(tag, it->second);
    for (const auto& record : ResFileList) {
        json.ResFileList.push_back(detail::RecordJson::Of(*record));
        json.ResFileDic.Add(record->ResName, detail::RecordJson::Of(*record));
    }
    json.ChunkListName = ChunkListName;
    CoreBridge::FileUtil::SaveFileText(detail::Indented(Core::VorexJSON::Serialize(json)), filePath);
}

} // namespace Vorex::Framework::Asset::Subpackage
