/*
 * Finds the atlas that holds a sprite name, loads it through AssetManager and hands out the sprite
 * while keeping the atlas held. A request by name goes through GetAtlasResPath to the map and on
 * to the load callback, which enters the sprite in a table; ReleaseAtlasSprite takes it out again.
 * The map, that table and the cached folder setting share one static AtlasState, used without
 * locking. The folder setting is a separate path that reads and writes a JSON file.
 */
#include "framework/asset/atlas/AtlasAssetHelper.h"

#include <unordered_map>

#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Vorex::Framework::Asset {
namespace {

struct AtlasState {
    std::shared_ptr<SpriteAtlasMap> map;
    // Keyed by the sprite's address. The stored shared_ptr keeps the sprite alive, so no other
    // sprite can take that address while the entry exists.
    std::unordered_map<const Platform::Sprite*,
                       std::pair<std::shared_ptr<Platform::Sprite>, std::shared_ptr<IAssetRef>>>
        sprite2Atlas;
    std::shared_ptr<SpriteAtlasFolderSetting> setting;
};

// Built on the first call, so callers do not depend on the order of static initialisation.
AtlasState& State() {
    static AtlasState state;
    return state;
}

// The initialiser runs for its side effect, registering the reset; the bool itself is not read.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkAsset, "AtlasAssetHelper", [] {
        AtlasRequestHandler::Uninstall();
        AtlasAssetHelper::ResetForTests();
        SpriteAtlasFolderSetting::ResetForTests();
    });

const Type kAtlasType = typeid(Platform::SpriteAtlas);

} // namespace

std::optional<std::string> SpriteAtlasMap::GetAtlasPath(const std::string& spriteName) const {
    // The name map is only a fallback: without a hash map the lookup ends here, even if the name
    // map holds the sprite.
    if (!spriteHashAtlasMap) {
        Platform::Log::Error(kNotLoaded);
        return std::nullopt;
    }
    if (const auto found = spriteHashAtlasMap->find(AssetUtils::GetHashCode(spriteName));
        found != spriteHashAtlasMap->end())
        return found->second;
    if (spriteNameAtlasMap) {
        if (const auto found = spriteNameAtlasMap->find(spriteName); found != spriteNameAtlasMap->end())
            return found->second;
    }
    Platform::Log::Error(Platform::FormatText(kNotInAtlas, {spriteName}));
    return std::nullopt;
}

Platform::Routine SpriteAtlasMap::PreloadAtalsMapAsync() {
    co_yield nullptr;
}

void AtlasAssetHelper::SetSpriteAtlasMap(std::shared_ptr<SpriteAtlasMap> map) {
    State().map = std::move(map);
}

Platform::Routine AtlasAssetHelper::PreloadAsset() {
    co_yield SpriteAtlasMap::PreloadAtalsMapAsync();
}

std::optional<std::string> AtlasAssetHelper::GetAtlasResPath(const std::string& spriteName) {
    if (!State().map)
        throw VorexException(kNotInitialised);
    return State().map->GetAtlasPath(spriteName);
}

std::shared_ptr<Platform::Sprite> AtlasAssetHelper::LoadAtlasSprite(const std::string& spriteName) {
    // Called for its checks alone: it throws without a map and logs an unknown name, and the path
    // is dropped.
    GetAtlasResPath(spriteName);
    return nullptr;
}

void AtlasAssetHelper::LoadAtlasSpriteAsync(const std::string& spriteName, SpriteCallback callBack) {
    const auto atlasPath = GetAtlasResPath(spriteName);
    // callBack is not called for an unknown name, so a caller cannot treat it as a completion
    // signal.
    if (!atlasPath)
        return; // logged by the map
    LoadAtlasSpriteAsync(*atlasPath, spriteName, std::move(callBack));
}

// callBack runs only with a sprite. A failed load, an asset that is not an atlas and an atlas
// without this name all end silently.
void AtlasAssetHelper::LoadAtlasSpriteAsync(const std::string& atlasPath, const std::string& spriteName,
                                            SpriteCallback callBack) {
    AssetManager::LoadAssetAsync(
        atlasPath, kAtlasType,
        [spriteName, callBack = std::move(callBack)](const std::shared_ptr<IAssetRef>& atlasRef, const std::any&) {
            if (!atlasRef)
                return;
            auto atlas = std::dynamic_pointer_cast<Platform::SpriteAtlas>(atlasRef->AssetObject());
            auto sprite = atlas ? atlas->GetSprite(spriteName) : nullptr;
            if (!sprite)
                return;
            // One hold per handed-out sprite: a sprite handed out again keeps the hold it has.
            if (State().sprite2Atlas.emplace(sprite.get(), std::make_pair(sprite, atlasRef)).second)
                atlasRef->Retain();
            // The hold is already recorded at this point, so the callback may release the sprite
            // at once.
            if (callBack)
                callBack(spriteName, sprite);
        },
        {});
}

// A sprite delivered twice has one entry and one hold: the first release gives the atlas back, the
// second finds nothing. A null sprite is never a key, so it returns early too.
void AtlasAssetHelper::ReleaseAtlasSprite(const std::shared_ptr<Platform::Sprite>& sprite) {
    auto& dict = State().sprite2Atlas;
    const auto found = dict.find(sprite.get());
    if (found == dict.end())
        return;
    // Moved out first because erasing destroys the pair. By the time Release runs, the table no
    // longer lists the sprite.
    auto atlasRef = std::move(found->second.second);
    dict.erase(found);
    atlasRef->Release();
}

void AtlasAssetHelper::ResetForTests() {
    State().map.reset();
    State().sprite2Atlas.clear();
}

const SpriteAtlasFolderSetting& SpriteAtlasFolderSetting::Setting() {
    auto& setting = State().setting;
    if (!setting)
        setting = LoadSetting();
    return *setting;
}

std::shared_ptr<SpriteAtlasFolderSetting> SpriteAtlasFolderSetting::LoadSetting() {
    const std::string path = Core::FileSystem::VFileSystem::GetVorexSettingPath(settingFileName);
    // A missing file is no error: the result is a default setting with both folders empty.
    if (!Core::FileSystem::VFileSystem::Exists(path))
        return std::make_shared<SpriteAtlasFolderSetting>();
    return std::make_shared<SpriteAtlasFolderSetting>(
        Platform::JsonRecord::FromJson<SpriteAtlasFolderSetting>(Core::FileSystem::VFileSystem::ReadAllText(path)));
}

void SpriteAtlasFolderSetting::Save(const std::string& atlasFolderPath_Editor, const std::string& atlasFolderPath) {
    // Called to fill the cache, since the pointer dereferenced next may still be null.
    Setting();
    // Works on a copy, so if SaveSetting throws, the cache keeps its old values.
    auto updated = *State().setting;
    updated.atlasFolderPath_editor = atlasFolderPath_Editor;
    updated.atlasFolderPath = atlasFolderPath;
    SaveSetting(updated);
    *State().setting = updated;
}

void SpriteAtlasFolderSetting::SaveSetting(const SpriteAtlasFolderSetting& afp) {
    const std::string path = Core::FileSystem::VFileSystem::GetRealVorexSettingPath(settingFileName);
    Core::FileUtil::EnsureFolder(path);
    Platform::Log::Info(std::string(kUpdateFile) + path);
    Core::FileUtil::SaveFileText(Platform::JsonRecord::ToJson(afp, true), path);
}

void SpriteAtlasFolderSetting::ResetForTests() {
    State().setting.reset();
}

} // namespace Vorex::Framework::Asset
