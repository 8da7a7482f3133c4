// framework/asset/editor/AssetExtHelper.h
//
// AssetExtHelper — which file extensions belong to which kind of engine asset: the asset type a path denotes,
// the extensions a type may have, whether a path is an engine asset at all; and the editor loader's path prefix
// and extension stripping. Extensions are case-sensitive suffixes of the whole path (hence ".png" and ".PNG").
// The prefix settings are read from the asset manager's setting (its editorAssetSetting, or that record's
// defaults while there is none) at the first use, and kept for the process. The tables are made at their first
// use, so other static initialisers may read them.
// Threads: main thread only (the first use fills the tables).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/asset/AssetFwd.h"

class AssetExtHelper {
public:
    using ExtList = std::vector<std::string>;
    using Type = Vorex::Framework::Asset::Type;

    static const std::string& assetPathPrefix();
    static bool addAssetPathPrefix();
    static const ExtList& audioExt();
    static const ExtList& animExt();
    static const ExtList& templateExt();
    static const ExtList& textureExt();
    static const ExtList& shaderExt();
    static const ExtList& animationControllerExt();
    static const ExtList& materialExt();
    static const ExtList& spriteAtlas();
    static const ExtList& overrideController();
    static const ExtList& shadervariants();
    static const ExtList& dataAssetExt();
    static const ExtList& assetExt(); // every engine asset kind, with the scene file
    static const ExtList& allExt();   // assetExt with the text and data files

    // Whether `path` ends with an entry of `extList`, tried in order.
    static bool CheckExt(std::string_view path, const ExtList& extList);
    // None for no path; else the type of the first table that matches, the base object type when none does.
    static std::optional<Type> GetAssetType(const std::optional<std::string>& path);
    // The stored table of `type` (allExt for a type without one of its own).
    static const ExtList& GetFileExtArray(Type type);
    static bool IsEngineAsset(std::string_view path) { return CheckExt(path, assetExt()); }
    // `path` behind the prefix (joined as path parts) when the prefix is on and `path` starts with neither
    // "Packages" nor "Assets".
    static std::string TryAddPrefixPath(const std::string& path);
    // None for no path; else `path` without the last extension of its last element.
    static std::optional<std::string> RemoveExt(const std::optional<std::string>& path);
    // Always none: no database of full paths is kept.
    static std::optional<std::string> GetFullPathByType(const std::string& path, Type type);
    // Always empty.
    static std::string GetFileExt(const std::string& path, Type type, bool IsLog);
};
