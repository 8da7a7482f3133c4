#include "framework/core/filesystem/AABRuntimeSetting.h"

#include <flatbuffers/flatbuffers.h>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/fb/AABAssetPackInfoFB_generated.h"
#include "platform/json/JsonRecord.h"
#include "platform/text/FormatText.h"

namespace Vorex::Framework::Core::AAB {

namespace FS = Vorex::Core::FileSystem;

namespace {

std::string Str(const flatbuffers::String* s) {
    return s ? s->str() : std::string();
}

} // namespace

AABRuntimeSetting AABRuntimeSetting::Load() {
    // Only a build that ships the file uses it; a stray writable copy alone does not switch the mode on.
    if (!FS::InnerPackage::ExistsFile(AABRuntimeSettingsVirtualPath))
        return AABRuntimeSetting{};
    const std::string text = FS::VFileSystem::ReadAllText(AABRuntimeSettingsVirtualPath);
    return Platform::JsonRecord::FromJson<AABRuntimeSetting>(text);
}

std::string AABRuntimeSetting::GetFastFollowAssetPackName(std::int32_t index) {
    return FS::detail::FormatText(kFastFollowAssetPackNameFormat, {std::to_string(index)});
}

const std::unordered_map<std::string, AABRuntimeSetting::LevelNames>&
AABRuntimeSetting::FastFollowAssetPackName2AssetLevel2ResNamesDict() {
    if (!m_names)
        BuildTables();
    return *m_names;
}

const std::unordered_map<std::string, AABRuntimeSetting::LevelSizes>&
AABRuntimeSetting::FastFollowAssetPackName2AssetLevel2ExtractSizeDict() {
    if (!m_sizes)
        BuildTables();
    return *m_sizes;
}

void AABRuntimeSetting::BuildTables() {
    std::unordered_map<std::string, LevelNames> names;
    std::unordered_map<std::string, LevelSizes> sizes;
    if (FS::InnerPackage::ExistsFile(AABAssetPackInfoFBVirtualPath)) {
        const auto bytes = FS::VFileSystem::ReadAllBytes(AABAssetPackInfoFBVirtualPath);
        const std::span<const std::uint8_t> buffer =
            bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>();
        flatbuffers::Verifier verifier(buffer.data(), buffer.size());
        if (buffer.empty() || !verifier.VerifyBuffer<AABAssetPackInfoFB>(nullptr)) {
            throw VorexException(Platform::FormatText(kCorruptAssetPackInfo, {std::to_string(buffer.size())}));
        }
        const auto* root = flatbuffers::GetRoot<AABAssetPackInfoFB>(buffer.data());
        if (const auto* packs = root->FastfollowAssetPacks()) {
            for (const auto* pack : *packs) {
                const std::string packName = Str(pack->AssetPackName());
                LevelNames& packNames = names[packName];
                LevelSizes& packSizes = sizes[packName];
                const auto* levels = pack->AssetLevelInfos();
                if (!levels)
                    continue;
                for (const auto* level : *levels) {
                    const std::string levelName = Str(level->AssetLevel());
                    auto& list = packNames[levelName];
                    if (const auto* resNames = level->ResNames())
                        for (const auto* resName : *resNames)
                            list.push_back(Str(resName));
                    packSizes[levelName] = level->Size();
                }
            }
        }
    }
    m_names = std::move(names);
    m_sizes = std::move(sizes);
}

} // namespace Vorex::Framework::Core::AAB
