#include "framework/asset/editor/AssetExtHelper.h"

#include <filesystem>
#include <typeindex>

#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "platform/bundles/AudioClip.h"
#include "platform/bundles/SpriteAtlas.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace {

using Vorex::Framework::Asset::EditorAssetLoaderSetting;

std::optional<EditorAssetLoaderSetting>& PrefixSetting() {
    static std::optional<EditorAssetLoaderSetting> setting;
    return setting;
}

// The class's static initialisation, run at the first question about the prefix.
const EditorAssetLoaderSetting& Prefix() {
    auto& setting = PrefixSetting();
    if (!setting) {
        const auto& managerSetting = Vorex::Framework::Asset::AssetManager::AssetSetting();
        setting = managerSetting ? managerSetting->editorAssetSetting : EditorAssetLoaderSetting{};
    }
    return *setting;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetExtHelper", [] { PrefixSetting().reset(); });

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

const std::string& AssetExtHelper::assetPathPrefix() {
    return Prefix().AssetPathPrefix;
}
bool AssetExtHelper::addAssetPathPrefix() {
    return Prefix().AddAssetPathPrefix;
}

const AssetExtHelper::ExtList AssetExtHelper::audioExt = {".wav", ".ogg", ".mp3"};
const AssetExtHelper::ExtList AssetExtHelper::animExt = {".anim"};
const AssetExtHelper::ExtList AssetExtHelper::templateExt = {Platform::SceneObject::kTemplateFileExtension};
const AssetExtHelper::ExtList AssetExtHelper::textureExt = {".png", ".jpg", ".PNG", ".JPG",     ".tga", ".TGA",
                                                            ".exr", ".psd", ".hdr", ".cubemap", ".bmp"};
const AssetExtHelper::ExtList AssetExtHelper::shaderExt = {".shader"};
const AssetExtHelper::ExtList AssetExtHelper::animationControllerExt = {".controller"};
const AssetExtHelper::ExtList AssetExtHelper::materialExt = {".mat"};
const AssetExtHelper::ExtList AssetExtHelper::spriteAtlas = {".spriteatlas"};
const AssetExtHelper::ExtList AssetExtHelper::overrideController = {".overrideController"};
const AssetExtHelper::ExtList AssetExtHelper::shadervariants = {".shadervariants"};
const AssetExtHelper::ExtList AssetExtHelper::dataAssetExt = {".asset", ".playable"};
const AssetExtHelper::ExtList AssetExtHelper::assetExt = {Platform::SceneManager::kSceneFileExtension,
                                                          ".wav",
                                                          ".ogg",
                                                          ".mp3",
                                                          ".anim",
                                                          Platform::SceneObject::kTemplateFileExtension,
                                                          ".png",
                                                          ".jpg",
                                                          ".PNG",
                                                          ".JPG",
                                                          ".tga",
                                                          ".TGA",
                                                          ".exr",
                                                          ".psd",
                                                          ".hdr",
                                                          ".cubemap",
                                                          ".bmp",
                                                          ".shader",
                                                          ".controller",
                                                          ".mat",
                                                          ".spriteatlas",
                                                          ".overrideController",
                                                          ".shadervariants",
                                                          ".asset",
                                                          ".playable"};
const AssetExtHelper::ExtList AssetExtHelper::allExt = {Platform::SceneManager::kSceneFileExtension,
                                                        ".wav",
                                                        ".ogg",
                                                        ".mp3",
                                                        ".anim",
                                                        Platform::SceneObject::kTemplateFileExtension,
                                                        ".bytes",
                                                        ".json",
                                                        ".xml",
                                                        ".png",
                                                        ".jpg",
                                                        ".PNG",
                                                        ".JPG",
                                                        ".tga",
                                                        ".TGA",
                                                        ".exr",
                                                        ".psd",
                                                        ".hdr",
                                                        ".cubemap",
                                                        ".bmp",
                                                        ".shader",
                                                        ".controller",
                                                        ".mat",
                                                        ".spriteatlas",
                                                        ".overrideController",
                                                        ".shadervariants",
                                                        ".asset",
                                                        ".playable",
                                                        ".txt"};

bool AssetExtHelper::CheckExt(std::string_view path, const ExtList& extList) {
    for (const auto& ext : extList)
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext)
            return true;
    return false;
}

std::optional<AssetExtHelper::Type> AssetExtHelper::GetAssetType(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    const std::pair<const ExtList*, Type> order[] = {
        {&templateExt, typeid(Platform::SceneObject)},
        {&audioExt, typeid(Platform::AudioClip)},
        {&animExt, typeid(Platform::AnimationClip)},
        {&materialExt, typeid(Platform::Material)},
        {&shaderExt, typeid(Platform::Shader)},
        {&textureExt, typeid(Platform::Texture)},
        {&dataAssetExt, typeid(Platform::ScriptableObject)},
        {&spriteAtlas, typeid(Platform::SpriteAtlas)},
    };
    for (const auto& [list, type] : order)
        if (CheckExt(*path, *list))
            return type;
    return Type(typeid(Platform::Object));
}

const AssetExtHelper::ExtList& AssetExtHelper::GetFileExtArray(Type type) {
    const std::pair<Type, const ExtList*> order[] = {
        {typeid(Platform::SceneObject), &templateExt},
        {typeid(Platform::AudioClip), &audioExt},
        {typeid(Platform::Shader), &shaderExt},
        {typeid(Platform::Texture), &textureExt},
        {typeid(Platform::Texture2D), &textureExt},
        {typeid(Platform::Cubemap), &textureExt},
        {typeid(Platform::Material), &materialExt},
        {typeid(Platform::SpriteAtlas), &spriteAtlas},
        {typeid(Platform::AnimatorOverrideController), &overrideController},
        {typeid(Platform::AnimationClip), &animExt},
        {typeid(Platform::RuntimeAnimatorController), &animationControllerExt},
        {typeid(Platform::ScriptableObject), &dataAssetExt},
    };
    for (const auto& [t, list] : order)
        if (t == type)
            return *list;
    return allExt;
}

std::string AssetExtHelper::TryAddPrefixPath(const std::string& path) {
    if (!addAssetPathPrefix() || StartsWith(path, "Packages") || StartsWith(path, "Assets"))
        return path;
    return (std::filesystem::path(assetPathPrefix()) / path).string();
}

std::optional<std::string> AssetExtHelper::RemoveExt(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    const std::size_t element = path->find_last_of('/');
    const std::size_t dot = path->find_last_of('.');
    if (dot == std::string::npos || (element != std::string::npos && dot < element))
        return path;
    return path->substr(0, dot);
}

std::optional<std::string> AssetExtHelper::GetFullPathByType(const std::string& /*path*/, Type /*type*/) {
    return std::nullopt;
}

std::string AssetExtHelper::GetFileExt(const std::string& /*path*/, Type /*type*/, bool /*IsLog*/) {
    return {};
}
