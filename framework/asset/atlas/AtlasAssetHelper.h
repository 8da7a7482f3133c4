// framework/asset/atlas/AtlasAssetHelper.h
//
// Sprite atlases through the asset manager (the engine's late-bound atlas requests are answered by the
// AtlasRequestHandler that AssetManager::Init installs, manager/AtlasRequestHandler.h).
// - AtlasAssetHelper: single sprites out of atlases; each handed-out sprite holds one Retain of its atlas until
//   ReleaseAtlasSprite. Sprite names find their atlas through a SpriteAtlasMap that game code sets.
// - SpriteAtlasMap: sprite name to atlas path, by name hash first, plain name second.
// - SpriteAtlasFolderSetting: the two atlas folders of "SpriteAtlasFolderSetting.json".
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/manager/AtlasRequestHandler.h"
#include "platform/async/Routine.h"
#include "platform/bundles/SpriteAtlas.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset {

class SpriteAtlasMap {
public:
    static constexpr const char* MapFileName = "SpriteAtlasMap.bytes";
    static constexpr const char* kNotLoaded = "Please use \"LoadSpriteAtlasMap\" to get an instance.";
    // "{0}" the sprite name.
    static constexpr const char* kNotInAtlas = "{0} is not in any atlas";

    // Null (logged) when neither map holds the sprite or no hash map is set.
    std::optional<std::string> GetAtlasPath(const std::string& spriteName) const;
    static Platform::Routine PreloadAtalsMapAsync();

    std::unique_ptr<std::unordered_map<std::uint32_t, std::string>> spriteHashAtlasMap;
    std::unique_ptr<std::unordered_map<std::string, std::string>> spriteNameAtlasMap;
};

class AtlasAssetHelper {
public:
    static constexpr const char* kNotInitialised = "AtlasAssetHelper 没有初始化，请确保调用了InitSpriteAtlasMap";
    using SpriteCallback = std::function<void(const std::string& spriteName, const std::shared_ptr<Platform::Sprite>&)>;

    static void InitSpriteAtlasMap() {}
    // The map game code fills (nothing in the framework fills it).
    static void SetSpriteAtlasMap(std::shared_ptr<SpriteAtlasMap> map);
    static Platform::Routine PreloadAsset();
    // Throws Core::VorexException (kNotInitialised) without a map.
    static std::optional<std::string> GetAtlasResPath(const std::string& spriteName);
    // Synchronous sprite loads are not offered: null (the first form still throws without a map).
    static std::shared_ptr<Platform::Sprite> LoadAtlasSprite(const std::string& spriteName);
    static std::shared_ptr<Platform::Sprite> LoadAtlasSprite(const std::string&, const std::string&) { return nullptr; }
    static void LoadAtlasSpriteAsync(const std::string& spriteName, SpriteCallback callBack);
    static void LoadAtlasSpriteAsync(const std::string& atlasPath, const std::string& spriteName,
                                     SpriteCallback callBack);
    // Gives the sprite's atlas back once; a sprite not handed out changes nothing.
    static void ReleaseAtlasSprite(const std::shared_ptr<Platform::Sprite>& sprite);

    static void ResetForTests();
};

class SpriteAtlasFolderSetting {
public:
    static constexpr const char* settingFileName = "SpriteAtlasFolderSetting.json";
    // Followed by the path.
    static constexpr const char* kUpdateFile = "Update file in ";

    std::string atlasFolderPath_editor;
    std::string atlasFolderPath;

    // The cached setting, read on first use. A file that cannot be parsed throws to the caller and leaves the
    // cache as it was.
    static const SpriteAtlasFolderSetting& Setting();
    static std::shared_ptr<SpriteAtlasFolderSetting> LoadSetting();
    static std::string AtlasFolderPath_Editor() { return Setting().atlasFolderPath_editor; }
    static std::string AtlasFolderPath() { return Setting().atlasFolderPath; }
    static void Save(const std::string& atlasFolderPath_Editor, const std::string& atlasFolderPath);
    static void SaveSetting(const SpriteAtlasFolderSetting& afp);
    static void ResetForTests();

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(SpriteAtlasFolderSetting, atlasFolderPath_editor),
                               PLATFORM_JSON_FIELD(SpriteAtlasFolderSetting, atlasFolderPath));
    }
};

} // namespace Vorex::Framework::Asset
