/*
 * Relates asset paths to engine types by their file extension, in both directions, and puts a
 * configured folder in front of paths that lack one. The extension lists are static, built at
 * first use and not changed afterwards, so callers can hold references to them. Type and path
 * lookups go through tables that pair these lists with engine types. The folder setting is copied
 * from the asset manager at the first question and kept until a process reset, so the manager's
 * setting must be in place before then.
 */
#include "framework/asset/editor/AssetExtHelper.h"

#include <filesystem>
#include <initializer_list>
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

// Empty means not read yet. As a static inside a function it exists whenever it is first asked
// for, also during the start-up of other source files.
std::optional<EditorAssetLoaderSetting>& PrefixSetting() {
    static std::optional<EditorAssetLoaderSetting> setting;
    return setting;
}

// The class's static initialisation, run at the first question about the prefix.
const EditorAssetLoaderSetting& Prefix() {
    auto& setting = PrefixSetting();
    if (!setting) {
        // A missing manager setting is stored as the default one, so a setting that arrives later
        // is not noticed until the next reset.
        const auto& managerSetting = Vorex::Framework::Asset::AssetManager::AssetSetting();
        setting = managerSetting ? managerSetting->editorAssetSetting : EditorAssetLoaderSetting{};
    }
    return *setting;
}

// The constant exists only so that Register runs at program start. The reset empties the cache,
// and the next question reads the manager's setting again.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetExtHelper", [] { PrefixSetting().reset(); });

// substr stops at the end of a shorter text, so a path shorter than the prefix compares unequal
// without a length check.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Keeps the order of the lists and of their entries, and does not remove duplicates.
AssetExtHelper::ExtList Concat(std::initializer_list<AssetExtHelper::ExtList> lists) {
    AssetExtHelper::ExtList all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

// The reference points into the cached setting and ends with a process reset, so copy the string
// if it has to live longer.
const std::string& AssetExtHelper::assetPathPrefix() {
    return Prefix().AssetPathPrefix;
}
bool AssetExtHelper::addAssetPathPrefix() {
    return Prefix().AddAssetPathPrefix;
}

const AssetExtHelper::ExtList& AssetExtHelper::audioExt() {
    static const ExtList list = {".wav", ".ogg", ".mp3"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::animExt() {
    static const ExtList list = {".anim"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::templateExt() {
    static const ExtList list = {Platform::SceneObject::kTemplateFileExtension};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::textureExt() {
    // CheckExt compares case exactly, which is why some endings stand here in both cases: ".PNG"
    // matches, ".Png" does not.
    static const ExtList list = {".png", ".jpg", ".PNG", ".JPG",     ".tga", ".TGA",
                                 ".exr", ".psd", ".hdr", ".cubemap", ".bmp"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::shaderExt() {
    static const ExtList list = {".shader"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::animationControllerExt() {
    static const ExtList list = {".controller"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::materialExt() {
    static const ExtList list = {".mat"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::spriteAtlas() {
    static const ExtList list = {".spriteatlas"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::overrideController() {
    static const ExtList list = {".overrideController"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::shadervariants() {
    static const ExtList list = {".shadervariants"};
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::dataAssetExt() {
    static const ExtList list = {".asset", ".playable"};
    return list;
}
// Every engine asset kind, led by the scene file; allExt adds the text and data files where they stand.
const AssetExtHelper::ExtList& AssetExtHelper::assetExt() {
    // The inner braces make a one-entry list of the scene extension, so that it can be joined like
    // the others.
    static const ExtList list = Concat({{Platform::SceneManager::kSceneFileExtension},
                                        audioExt(),
                                        animExt(),
                                        templateExt(),
                                        textureExt(),
                                        shaderExt(),
                                        animationControllerExt(),
                                        materialExt(),
                                        spriteAtlas(),
                                        overrideController(),
                                        shadervariants(),
                                        dataAssetExt()});
    return list;
}
const AssetExtHelper::ExtList& AssetExtHelper::allExt() {
    // Spelled out instead of extending assetExt, because the data files sit in the middle and
    // ".txt" at the end. A new kind of asset has to be added to both lists.
    static const ExtList list = Concat({{Platform::SceneManager::kSceneFileExtension},
                                        audioExt(),
                                        animExt(),
                                        templateExt(),
                                        {".bytes", ".json", ".xml"},
                                        textureExt(),
                                        shaderExt(),
                                        animationControllerExt(),
                                        materialExt(),
                                        spriteAtlas(),
                                        overrideController(),
                                        shadervariants(),
                                        dataAssetExt(),
                                        {".txt"}});
    return list;
}

// Compares the end of the path, so entries need their leading dot. For "UI/Login.txt", 12
// characters long, and ".txt" it compares the text from position 8. The length test comes first
// because the unsigned subtraction would wrap on a path shorter than the extension.
bool AssetExtHelper::CheckExt(std::string_view path, const ExtList& extList) {
    for (const auto& ext : extList)
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext)
            return true;
    return false;
}

// No path gives no type, while a path with an unlisted ending gives the general Object. Scenes,
// controllers, override controllers, shader variants and text files all end up there.
std::optional<AssetExtHelper::Type> AssetExtHelper::GetAssetType(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    // The table is rebuilt on each call, but it holds only pointers to the static lists. Textures
    // are reported as the base type Texture, whatever the file holds.
    const std::pair<const ExtList*, Type> order[] = {
        {&templateExt(), typeid(Platform::SceneObject)},
        {&audioExt(), typeid(Platform::AudioClip)},
        {&animExt(), typeid(Platform::AnimationClip)},
        {&materialExt(), typeid(Platform::Material)},
        {&shaderExt(), typeid(Platform::Shader)},
        {&textureExt(), typeid(Platform::Texture)},
        {&dataAssetExt(), typeid(Platform::ScriptableObject)},
        {&spriteAtlas(), typeid(Platform::SpriteAtlas)},
    };
    // The first matching list wins, so the order of the rows matters as soon as two lists share an
    // ending.
    for (const auto& [list, type] : order)
        if (CheckExt(*path, *list))
            return type;
    return Type(typeid(Platform::Object));
}

// Not the exact reverse of GetAssetType: it also knows types that function does not return, such
// as Texture2D, Cubemap and the two animator controllers.
const AssetExtHelper::ExtList& AssetExtHelper::GetFileExtArray(Type type) {
    const std::pair<Type, const ExtList*> order[] = {
        {typeid(Platform::SceneObject), &templateExt()},
        {typeid(Platform::AudioClip), &audioExt()},
        {typeid(Platform::Shader), &shaderExt()},
        {typeid(Platform::Texture), &textureExt()},
        {typeid(Platform::Texture2D), &textureExt()},
        {typeid(Platform::Cubemap), &textureExt()},
        {typeid(Platform::Material), &materialExt()},
        {typeid(Platform::SpriteAtlas), &spriteAtlas()},
        {typeid(Platform::AnimatorOverrideController), &overrideController()},
        {typeid(Platform::AnimationClip), &animExt()},
        {typeid(Platform::RuntimeAnimatorController), &animationControllerExt()},
        {typeid(Platform::ScriptableObject), &dataAssetExt()},
    };
    // type_index equality is exact and ignores inheritance, so a derived type needs a row of its
    // own, as Texture2D and Cubemap have beside Texture.
    for (const auto& [t, list] : order)
        if (t == type)
            return *list;
    // An unknown type, the general Object included, is not an error: the caller gets every
    // extension to try.
    return allExt();
}

std::string AssetExtHelper::TryAddPrefixPath(const std::string& path) {
    // Paths already rooted in one of the two project folders stay as they are, so a second call
    // does not add a prefix that starts with "Assets" or "Packages" again.
    if (!addAssetPathPrefix() || StartsWith(path, "Packages") || StartsWith(path, "Assets"))
        return path;
    // The path operator adds a separator only where one is needed: "Assets/Game" and "UI/a.png"
    // give "Assets/Game/UI/a.png". An absolute path would replace the prefix.
    return (std::filesystem::path(assetPathPrefix()) / path).string();
}

std::optional<std::string> AssetExtHelper::RemoveExt(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    const std::size_t element = path->find_last_of('/');
    const std::size_t dot = path->find_last_of('.');
    // A dot before the last slash belongs to a folder, so "v1.2/readme" stays whole. In
    // "ui/sword.png" the slash is at 2 and the dot at 8, which leaves "ui/sword".
    if (dot == std::string::npos || (element != std::string::npos && dot < element))
        return path;
    // Cuts at the last dot only, so "pack.tar.gz" becomes "pack.tar".
    return path->substr(0, dot);
}

std::optional<std::string> AssetExtHelper::GetFullPathByType(const std::string& /*path*/, Type /*type*/) {
    return std::nullopt;
}

std::string AssetExtHelper::GetFileExt(const std::string& /*path*/, Type /*type*/, bool /*IsLog*/) {
    return {};
}
