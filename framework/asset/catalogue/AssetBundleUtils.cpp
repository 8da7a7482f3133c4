/*
 * Answers which bundle holds an asset, what a bundle depends on and where its file lies, all from
 * one process-wide state. Init fills that state: first a dependency manifest from one of three
 * sources, then the asset map, then the list of unloadable bundles. Only a loaded asset map marks
 * it as initialised, and the manifest queries refuse to answer before that, while asset lookups
 * simply find nothing. Dependency and path queries also write to caches in the shared state, so
 * even lookups must not overlap between threads. ReInit drops what was loaded and runs Init again.
 */
#include "framework/asset/catalogue/AssetBundleUtils.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <unordered_set>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/CatalogueReaders.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/core/collections/LRUCache.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/TextEncoding.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/SceneManager.h"
#include "platform/io/FileSystem.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace {

using CatalogueText::DirectoryOf;
using CatalogueText::FileNameOf;
using CatalogueText::Slashed;
using Core::FileSystem::InnerPackage;
using Core::FileSystem::OuterPackage;
using Core::FileSystem::VFileSystem;

// An absent optional means "not loaded", which differs from loaded but empty. Queries ask the
// dependency sources in a fixed order: vorexManifest, then manifest, then bundle2Dependencies.
// While init is true, the asset maps and bundleDepCache are present.
struct State {
    std::optional<AssetHashIndex> assetHashMapBundles;
    std::optional<std::unordered_map<std::string, std::string>> assetPathMapBundles;
    std::unordered_map<std::string, std::vector<std::string>> assetFolderMapper;
    std::unordered_map<std::string, std::vector<std::string>> bundleMapAsset;
    std::unique_ptr<Core::LRUCache<std::string, std::string>> bundleName2PathCache;
    std::optional<std::unordered_map<std::string, std::vector<std::string>>> bundleDepCache;
    std::optional<std::unordered_map<std::string, std::uint32_t>> crcMap;
    std::optional<std::unordered_set<std::string>> unloadbleBundles;
    std::shared_ptr<Platform::AssetBundleManifest> manifest;
    std::unique_ptr<VorexAssetBundleManifest> vorexManifest;
    std::optional<std::unordered_map<std::string, std::vector<std::string>>> bundle2Dependencies;
    bool init = false;
};

// The state is built on the first call, so code that runs during static initialisation finds it
// ready whatever the order of the source files.
State& S() {
    static State state;
    return state;
}

// The constant exists for the side effect of its initialiser, which registers the reset; its value
// is never read.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetBundleUtils", [] { AssetBundleUtils::ResetForTests(); });

// Text made only of blanks gives an empty view. The carriage return is in the set, so lines with
// Windows endings compare and parse like others.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The text after the first ":", trimmed.
std::string AfterColon(std::string_view line) {
    const auto colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(Trim(line.substr(colon + 1)));
}

void LoadEngineManifest(State& s) {
    const std::string platformName = PathUtil::GetPlatformName();
    std::string filePath;
    std::uint64_t offset = 0;
    const bool packed =
        InnerPackage::TryGetFileEntry(AssetBundleUtils::GetAssetBundlePath(platformName), filePath, offset);
    // A missing file is only logged here. Loading still goes on, and the failure below throws,
    // which sends Init to the text manifest.
    if (!packed && !VFileSystem::Exists(AssetBundleUtils::GetRelativeBundlePath(platformName)))
        AssetsLogger::LogError({AssetBundleUtils::kMainBundleMissing});
    auto bundle = Platform::AssetBundle::LoadFromFile(filePath, offset);
    if (!bundle)
        throw std::runtime_error(AssetBundleUtils::kMainBundleFailed);
    auto manifest = bundle->LoadAsset<Platform::AssetBundleManifest>(Platform::AssetBundleManifest::kAssetName);
    bundle->LoadAllAssets();
    bundle->Unload(false);
    // Checked only after the bundle is unloaded, so a bundle without the manifest asset is not
    // left open when this throws.
    if (!manifest)
        throw std::runtime_error(AssetBundleUtils::kMainBundleFailed);
    s.manifest = std::move(manifest);
}

void LoadTextManifest(State& s) {
    const std::string path = AssetBundleUtils::GetRelativeBundlePath(CatalogueFormat::kTextManifestFile);
    // A missing text file leaves bundle2Dependencies absent without an error here; the bundles
    // then count as having no dependencies.
    if (auto bytes = VFileSystem::ReadAllBytes(path))
        s.bundle2Dependencies = AssetBundleUtils::ParseTextManifest(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// Reads the asset map into the maps; false (maps absent) when it is missing or fails verification.
bool LoadAssetMap(State& s, std::size_t& bundleCount) {
    const std::string path = AssetBundleUtils::GetRelativeBundlePath(CatalogueFormat::kAssetMapFile);
    const auto bytes = VFileSystem::ReadAllBytes(path);
    // A missing file and one the reader refuses both end as nullopt, so one error covers both.
    // Nothing in the state or in bundleCount has been touched by then.
    auto tables = bytes ? CatalogueReaders::ReadAssetMap(*bytes) : std::nullopt;
    if (!tables) {
        AssetsLogger::LogError({Platform::FormatText(AssetBundleUtils::kAssetMapUnavailable, {path})});
        return false;
    }
    s.assetHashMapBundles = std::move(tables->hashToBundle);
    s.assetPathMapBundles = std::move(tables->pathToBundle);
    s.assetFolderMapper = std::move(tables->folders);
    bundleCount = tables->bundleCount;
    AssetsLogger::Log({AssetBundleUtils::kHashCount + std::to_string(s.assetHashMapBundles->size()) +
                       AssetBundleUtils::kBundleCount + std::to_string(bundleCount)});
    return true;
}

void LoadUnloadbleBundles(State& s) {
    // The set is created before anything can fail. It therefore exists even after an error, and
    // IsUnloadbleBundle does not read the file again at each call.
    auto& set = s.unloadbleBundles.emplace();
    const std::string path = AssetBundleUtils::GetRelativeBundlePath(CatalogueFormat::kUnloadableFile);
    try {
        // The list is optional: without the file the set stays empty and no warning is logged. A
        // file that exists but cannot be read or parsed does warn, and also ends as an empty set.
        if (VFileSystem::ExistsFile(path)) {
            const auto bytes = VFileSystem::ReadAllBytes(path);
            auto names = bytes ? CatalogueReaders::ReadUnloadableList(*bytes) : std::nullopt;
            if (!names)
                throw std::runtime_error(AssetBundleUtils::kUnloadableRefused);
            set = std::move(*names);
        }
    } catch (const std::exception& e) {
        set.clear();
        AssetsLogger::LogWarning({e.what()});
        AssetsLogger::LogWarning({AssetBundleUtils::kUnloadableFailed});
    }
    AssetsLogger::Log({AssetBundleUtils::kUnloadableCount + std::to_string(set.size())});
}

bool Guard() {
    if (S().init)
        return true;
    AssetsLogger::LogError({AssetBundleUtils::kPleaseInit});
    return false;
}

} // namespace

// Does nothing once initialised. The manifest sources are tried in turn: the framework's own file,
// the engine's main bundle, then the text file; a failure of the first two is logged and does not
// leave this method. A missing asset map ends it with init still false.
void AssetBundleUtils::Init() {
    State& s = S();
    if (s.init)
        return;
    const auto start = std::chrono::steady_clock::now();
    // Must come before the manifests. LoadEngineManifest asks GetAssetBundlePath for a path, and
    // that calls Init when there is no cache, so creating it later would make the two call each
    // other without end.
    s.bundleName2PathCache = std::make_unique<Core::LRUCache<std::string, std::string>>(kPathCacheCapacity);
    // After an Init that failed at the asset map, the manifest it had read is still here, and a
    // second attempt goes straight on to the map.
    if (!s.vorexManifest && !s.manifest && !s.bundle2Dependencies) {
        try {
            auto bytes = VFileSystem::ReadAllBytes(GetRelativeBundlePath(CatalogueFormat::kBundleManifestFile));
            if (!bytes)
                throw std::runtime_error(std::string(CatalogueFormat::kBundleManifestFile) + " missing");
            // The constructor may throw on bytes it refuses. The pointer then stays null, and the
            // engine manifest is tried just as for a missing file.
            s.vorexManifest = std::make_unique<VorexAssetBundleManifest>(std::move(*bytes));
        } catch (const std::exception& e) {
            AssetsLogger::Log({kFrameworkManifestFailed + std::string(e.what())});
        }
        if (!s.vorexManifest) {
            try {
                LoadEngineManifest(s);
            } catch (const std::exception& e) {
                AssetsLogger::LogError({kEngineManifestFailed + std::string(e.what())});
                if (!s.manifest)
                    LoadTextManifest(s);
            }
        }
    }
    std::size_t bundleCount = 0;
    if (!LoadAssetMap(s, bundleCount)) {
        s.assetHashMapBundles.reset();
        s.assetPathMapBundles.reset();
        return; // not loaded: the next Init tries again
    }
    s.init = true;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    AssetsLogger::Log({kAssetMapElapsed + std::to_string(seconds)});
    // GetDirectDependencies dereferences this cache after checking nothing but init, so it has to
    // be created whenever init is set.
    s.bundleDepCache.emplace();
    // Only a starting size: 800 bundles reserve room for 100 entries, and the table grows beyond
    // that as needed.
    s.bundleDepCache->reserve(bundleCount / 8);
    LoadUnloadbleBundles(s);
}

void AssetBundleUtils::ReInit() {
    State& s = S();
    // The sources are tested besides init because an Init that failed at the asset map leaves a
    // manifest behind. Without this, Init would see that manifest and keep it instead of reading
    // the new one.
    if (s.init || s.vorexManifest || s.manifest || s.bundle2Dependencies) {
        s.assetHashMapBundles.reset();
        s.assetPathMapBundles.reset();
        s.assetFolderMapper.clear();
        if (s.bundleName2PathCache)
            s.bundleName2PathCache->Clear();
        s.bundleDepCache.reset();
        s.bundle2Dependencies.reset();
        // Init does not rebuild the CRC map, so GetCrcFromCrcMap answers nullopt after this until
        // InitCrcMap is called again.
        s.crcMap.reset();
        s.unloadbleBundles.reset();
        s.manifest.reset();
        s.vorexManifest.reset();
        s.init = false;
    }
    Init();
}

bool AssetBundleUtils::IsInited() {
    return S().init;
}

// Builds a map from bundle name to CRC out of the manifest files in the outer package's bundle
// folder. With fewer than two files it logs an error and leaves an earlier map as it was;
// otherwise the earlier map is replaced. Files that do not fit the format are skipped one by one.
void AssetBundleUtils::InitCrcMap() {
    const std::string folder = OuterPackage::GetRealPath(GetBundleRootPath());
    const auto files = PathUtil::GetAllFiles({folder}, CatalogueFormat::kManifestPattern);
    if (files.size() < 2) {
        AssetsLogger::LogError({Platform::FormatText(kCrcFilesMissing, {folder})});
        return;
    }
    auto& map = S().crcMap.emplace();
    for (const auto& file : files) {
        const auto bytes = Platform::FileSystem::ReadAllBytes(file);
        const auto lines =
            Core::SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (lines.size() < 2)
            continue;
        // The CRC is taken from the second line: "CRC: 1234" gives "1234". A line without a colon
        // gives an empty text, on which stoul throws, and the file is skipped.
        const std::string value = AfterColon(lines[1]);
        try {
            std::size_t used = 0;
            const unsigned long crc = std::stoul(value, &used);
            // stoul stops at the first character that is no digit, so "12ab" would pass as 12;
            // comparing the used length, 2 of 4, rejects it. The range check matters where
            // unsigned long has 64 bits.
            if (used != value.size() || crc > 0xFFFFFFFFul)
                continue;
            std::string name = FileNameOf(Slashed(file));
            // Only the last extension goes: "ui.ab.manifest" is stored as "ui.ab". Folders are not
            // part of the key, so of two files with the same name the later one counts.
            name = name.substr(0, name.rfind('.'));
            map.insert_or_assign(std::move(name), static_cast<std::uint32_t>(crc));
        } catch (const std::exception&) {
            // not a decimal CRC: the file is no bundle manifest
        }
    }
}

// Answers nullopt both for an unknown bundle and before InitCrcMap has built the map, whereas
// GetCrc reads the framework manifest and uses 0 for "none".
std::optional<std::uint32_t> AssetBundleUtils::GetCrcFromCrcMap(const std::string& bundleName) {
    const auto& map = S().crcMap;
    if (!map)
        return std::nullopt;
    const auto it = map->find(bundleName);
    return it == map->end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
}

std::unordered_map<std::string, std::vector<std::string>>
AssetBundleUtils::LoadDependenciesForManifestFile(const std::string& filePath) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(filePath);
    return ParseTextManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::unordered_map<std::string, std::vector<std::string>> AssetBundleUtils::ParseTextManifest(std::string_view text) {
    std::unordered_map<std::string, std::vector<std::string>> map;
    const auto lines = Core::SplitLines(text);
    std::size_t i = 0;
    while (i < lines.size() && !Trim(lines[i]).starts_with(CatalogueFormat::kInfoPrefix))
        ++i;
    // Each pass starts on an "Info_" line: the name line, one line passed over, then the dependency lines.
    while (i < lines.size() && Trim(lines[i]).starts_with(CatalogueFormat::kInfoPrefix)) {
        if (++i >= lines.size())
            break;
        // A name that appears again starts over with an empty list, so its last block counts.
        auto& deps = map.insert_or_assign(AfterColon(Trim(lines[i])), std::vector<std::string>()).first->second;
        // This can step past the end in a cut-off file; both loop conditions test the index before
        // reading a line.
        i += 2;
        while (i < lines.size() && Trim(lines[i]).starts_with(CatalogueFormat::kDependencyPrefix))
            deps.push_back(AfterColon(Trim(lines[i++])));
    }
    return map;
}

// Both outputs are reset first and stay empty on failure. On success assetName is the normalised
// key the lookup used, not the text passed in. The path map is asked only when the hash index has
// no answer.
bool AssetBundleUtils::TryGetAssetBundleName(std::string_view resPath, std::optional<std::string>& assetBundleName,
                                             std::optional<std::string>& assetName) {
    assetBundleName.reset();
    assetName.reset();
    const State& s = S();
    std::string fileName = CatalogueText::AssetKey(resPath);
    if (fileName.empty() || !s.assetHashMapBundles)
        return false;
    if (const std::string* bundle = s.assetHashMapBundles->Find(AssetUtils::GetHashCode(fileName))) {
        assetBundleName = *bundle;
    } else if (s.assetPathMapBundles) {
        if (const auto at = s.assetPathMapBundles->find(fileName); at != s.assetPathMapBundles->end())
            assetBundleName = at->second;
    }
    if (!assetBundleName)
        return false;
    assetName = std::move(fileName);
    return true;
}

// Only the slashes are unified before the lookup, while TryGetAssetBundleName goes through
// AssetKey; the two need not agree for the same input.
bool AssetBundleUtils::ExistResPath(std::string_view resPath) {
    const State& s = S();
    const std::string path = Slashed(resPath);
    if (path.empty() || !s.assetHashMapBundles)
        return false;
    return s.assetHashMapBundles->contains(AssetUtils::GetHashCode(path)) ||
           (s.assetPathMapBundles && s.assetPathMapBundles->contains(path));
}

// The asset name is looked up exactly as given, so the caller has to pass it in the form the maps
// use. On failure `bundle` is left empty.
bool AssetBundleUtils::TryGetBundleByAsset(std::string_view asset, std::string& bundle) {
    const State& s = S();
    bundle.clear();
    if (s.assetHashMapBundles)
        if (const std::string* found = s.assetHashMapBundles->Find(AssetUtils::GetHashCode(asset))) {
            bundle = *found;
            return true;
        }
    if (s.assetPathMapBundles)
        if (const auto it = s.assetPathMapBundles->find(std::string(asset)); it != s.assetPathMapBundles->end()) {
            bundle = it->second;
            return true;
        }
    return false;
}

bool AssetBundleUtils::ContainAsset(std::string_view assetPath) {
    return S().bundleMapAsset.contains(std::string(assetPath));
}

// The key is the directory part of the given name, in lower case. An unknown folder logs an error
// and gives nullopt, and so does any folder before the asset map is loaded, as the mapper is then
// empty.
std::optional<std::vector<std::string>> AssetBundleUtils::GetAllAssetNamesUnderFolder(std::string_view folderName) {
    const std::string key = CatalogueText::LowerAscii(DirectoryOf(Slashed(folderName)));
    const auto& folders = S().assetFolderMapper;
    if (const auto it = folders.find(key); it != folders.end())
        return it->second;
    AssetsLogger::LogError({Platform::FormatText(kFolderMissing, {key})});
    return std::nullopt;
}

// Gives nullopt only before initialisation; a bundle that no source lists has an empty list. The
// caller receives a copy, so it may move from the result without harming the cache.
std::optional<std::vector<std::string>> AssetBundleUtils::GetDirectDependencies(const std::string& abName) {
    if (!Guard())
        return std::nullopt;
    State& s = S();
    if (const auto it = s.bundleDepCache->find(abName); it != s.bundleDepCache->end())
        return it->second;
    std::vector<std::string> deps;
    if (s.vorexManifest) {
        deps = s.vorexManifest->GetDirectDependencies(abName);
    } else if (s.manifest) {
        deps = s.manifest->GetDirectDependencies(abName);
    } else if (s.bundle2Dependencies) {
        if (const auto it = s.bundle2Dependencies->find(abName); it != s.bundle2Dependencies->end())
            deps = it->second;
    }
    // Empty answers are stored too, so an unknown name costs one search of the source until the
    // cache is dropped by ReInit.
    s.bundleDepCache->insert_or_assign(abName, deps);
    return deps;
}

// Names already in `set` count as visited and are neither added again nor walked. With a -> {b,
// c}, b -> {c} and a set holding a, the result is a, b, c. The start itself is not added here, so
// a cycle would bring it in unless the caller has put it there.
void AssetBundleUtils::GetDependencis(const std::string& abName, std::vector<std::string>& set) {
    // Depth first, each name added when first met and its dependencies walked at once; the walk keeps its own
    // stack, as a catalogue from outside may chain its bundles as long as its bytes go.
    std::unordered_set<std::string> seen(set.begin(), set.end());
    struct Level {
        std::vector<std::string> deps;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    if (auto deps = GetDirectDependencies(abName))
        stack.push_back({std::move(*deps)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.deps.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the descent, so the walk resumes at the following name once
        // the pushed level is used up.
        const std::string d = level.deps[level.next++];
        if (!seen.insert(d).second)
            continue;
        set.push_back(d);
        if (auto deps = GetDirectDependencies(d)) // `level` is not used past this point
            stack.push_back({std::move(*deps)});
    }
}

std::vector<std::string> AssetBundleUtils::GetAllDependencies(const std::string& abName) {
    if (!Guard())
        return {};
    // The start is put in first so that a cycle cannot list it as its own dependency: for a -> b
    // -> a the walk leaves {a, b}, and removing the front gives {b}.
    std::vector<std::string> set{abName};
    GetDependencis(abName, set);
    set.erase(set.begin());
    return set;
}

std::vector<std::string> AssetBundleUtils::GetAllAssetBundles() {
    if (!Guard())
        return {};
    const State& s = S();
    if (s.vorexManifest)
        return s.vorexManifest->GetAllAssetBundles();
    if (s.manifest)
        return s.manifest->GetAllAssetBundles();
    // Names from the text manifest come out in hash table order, so callers must not rely on any
    // order here.
    std::vector<std::string> names;
    if (s.bundle2Dependencies)
        for (const auto& [name, deps] : *s.bundle2Dependencies)
            names.push_back(name);
    return names;
}

Platform::Hash128 AssetBundleUtils::GetAssetBundleHash(const std::string& abName) {
    if (!Guard())
        return {};
    const State& s = S();
    if (s.vorexManifest)
        return s.vorexManifest->GetAssetBundleHash(abName);
    if (s.manifest)
        return s.manifest->GetAssetBundleHash(abName);
    // The text manifest keeps only names and dependencies, so when it is the source there is no
    // hash to give; the default hash is returned with an error.
    AssetsLogger::LogError({kManifestNotFound});
    return {};
}

// Only the framework's manifest supplies a CRC here. With another source, or before Init, the
// result is 0, so 0 cannot be taken as a checked value.
std::uint32_t AssetBundleUtils::GetCrc(const std::string& abName) {
    const State& s = S();
    if (!s.init) {
        AssetsLogger::LogError({kCrcNotInited});
        return 0;
    }
    return s.vorexManifest ? s.vorexManifest->GetCrc(abName) : 0;
}

// Works without Init: the list is read at the first question if it is absent. A later Init reads
// it again.
bool AssetBundleUtils::IsUnloadbleBundle(const std::string& bundleName) {
    State& s = S();
    if (!s.unloadbleBundles)
        LoadUnloadbleBundles(s);
    return s.unloadbleBundles->contains(bundleName);
}

std::string AssetBundleUtils::RemoveSceneFileExtension(const std::string& sceneName) {
    const std::string_view ext = Platform::SceneManager::kSceneFileExtension;
    // Since the name ends with the extension, rfind finds that last occurrence, and
    // "a.scene.scene" loses only one: "a.scene".
    if (sceneName.ends_with(ext))
        return sceneName.substr(0, sceneName.rfind(ext));
    return sceneName;
}

std::string AssetBundleUtils::GetRelativeBundlePath(std::string_view abName) {
    return GetRelativeBundlePath(abName, kUseBundleScatter);
}

// With scattering, a bundle whose folder is "007" lies at root + "007/" + name. An empty name gets
// no folder and yields the bare root.
std::string AssetBundleUtils::GetRelativeBundlePath(std::string_view abName, bool scatter) {
    if (scatter && !abName.empty())
        return GetBundleRootPath() + GetBundleScatterFolder(abName) + "/" + std::string(abName);
    return GetBundleRootPath() + std::string(abName);
}

std::string AssetBundleUtils::GetBundleScatterFolder(std::string_view abName) {
    const auto folder = std::to_string(AssetUtils::GetHashCode(abName) % SCATTER_MODULUS);
    // Pads to three digits: 7 gives "007" and 42 gives "042". The subtraction is unsigned, so the
    // number must never have more than three characters; SCATTER_MODULUS may therefore not exceed
    // 1000.
    return std::string(3 - folder.size(), '0') + folder;
}

// A path is resolved once and then served from the cache until it is pushed out or ReInit clears
// it, so a bundle that moves between packages keeps its old path until then.
std::string AssetBundleUtils::GetAssetBundlePath(const std::string& abName) {
    State& s = S();
    // Init creates the cache before it can fail, so paths are cached even when the catalogue
    // itself does not load.
    if (!s.bundleName2PathCache)
        Init();
    std::string path;
    if (s.bundleName2PathCache && s.bundleName2PathCache->TryGetValue(abName, path))
        return path;
    path = VFileSystem::GetRealPath(GetRelativeBundlePath(abName));
    if (s.bundleName2PathCache) {
        std::string dropped;
        s.bundleName2PathCache->Add(abName, path, dropped);
    }
    return path;
}

// abPath is filled in even when the answer is false. A path inside the inner package is accepted
// without looking at the disk; any other must exist there.
bool AssetBundleUtils::TryGetAssetBundlePath(const std::string& abName, std::string& abPath) {
    abPath = GetAssetBundlePath(abName);
    return InnerPackage::IsInnerPath(abPath) || Platform::FileSystem::Exists(abPath);
}

std::string AssetBundleUtils::GetAssetBundleOuterPackagePath(std::string_view abName) {
    return OuterPackage::GetRealPath(GetRelativeBundlePath(abName));
}

std::vector<std::string> AssetBundleUtils::GetAssetBundlePathParts(std::string_view abName) {
    std::vector<std::string> parts;
    GetAssetBundlePathPartsRef(abName, parts);
    return parts;
}

// Replaces what the vector held instead of appending to it. The outer package's root goes in front
// of the relative parts.
void AssetBundleUtils::GetAssetBundlePathPartsRef(std::string_view abName, std::vector<std::string>& savePathParts) {
    savePathParts = GetAssetBundleRelativePathParts(abName);
    savePathParts.insert(savePathParts.begin(), OuterPackage::GetRootPath());
}

// Must keep the same layout as GetRelativeBundlePath: bundle root, scatter folder if used, then
// the name. That makes three parts with scattering and two without.
std::vector<std::string> AssetBundleUtils::GetAssetBundleRelativePathParts(std::string_view abName) {
    std::vector<std::string> parts{GetBundleRootPath()};
    if (kUseBundleScatter && !abName.empty())
        parts.push_back(GetBundleScatterFolder(abName));
    parts.emplace_back(abName);
    return parts;
}

std::string AssetBundleUtils::GetBundleRootPath() {
    return PathUtil::GetBundleRelativePath();
}

int AssetBundleUtils::PathCacheCount() {
    const auto& cache = S().bundleName2PathCache;
    return cache ? cache->Count() : 0;
}

// Replaces the whole state, including the CRC map and the path cache, and does not load anything
// again as ReInit does.
void AssetBundleUtils::ResetForTests() {
    S() = State{};
}

} // namespace Vorex::Framework::Asset
