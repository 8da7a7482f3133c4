/*
 * Keeps one reference per bundle name and gives each its opened bundle, resolving substitutes,
 * blacklisted names and dependencies on the way. CreateBundleRef only makes references, while
 * LoadBundle also opens files through OpenBundleNow; both walk the dependencies by recursion and
 * store a reference in _cachedBundleDict before going below it, which is what ends a dependency
 * cycle. The outermost call of either walk measures the chain first, so the recursion stays
 * bounded. File names pass CheckedBundlePath before a path is built from them. The remaining
 * methods unload the records or turn them into snapshots and text.
 */
#include "framework/asset/bundle/AssetBundleLoaderBundles.h"

#include <stdexcept>
#include <vector>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/DefaultBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Framework::Asset {

namespace {
using Core::FileSystem::InnerPackage;

// Calls of CreateBundleRef and LoadBundle active on this (the main) thread: the chain is measured once, by the
// outermost call.
int& WalkLevels() {
    // A function-local static shared by both walks, so a CreateBundleRef called while a LoadBundle
    // is active counts as an inner level and does not measure again.
    static int levels = 0;
    return levels;
}

// Counts one active call for as long as the object lives. The destructor also runs when LoadBundle
// leaves by an exception; a count left above zero would make every later outermost call skip
// ChainTooDeep. It is not copyable, because a copy would lower the count twice.
struct WalkLevel {
    WalkLevel() { ++WalkLevels(); }
    ~WalkLevel() { --WalkLevels(); }
    WalkLevel(const WalkLevel&) = delete;
    WalkLevel& operator=(const WalkLevel&) = delete;
};

// Whether the walk from `abName` that CreateBundleRef and LoadBundle make (depth first, into every dependency that
// has no reference yet, each once) would nest deeper than kMaxDependencyDepth calls. Measured with a stack of its
// own, before any reference is made, so that a refused chain leaves nothing half made.
bool ChainTooDeep(const std::string& abName, const BundleRefDict& cached) {
    // Holds the names already entered, starting with abName itself, so a cycle such as A to B to A
    // stops at the second A. It plays the part that _cachedBundleDict plays in the real walks.
    std::unordered_set<std::string> seen{abName};
    // Each entry is one bundle's dependency list and the index of the next one to visit, so the
    // stack size equals the nesting of the recursive walk.
    std::vector<std::pair<std::vector<std::string>, std::size_t>> stack;
    if (auto deps = AssetBundleUtils::GetDirectDependencies(abName))
        stack.emplace_back(std::move(*deps), 0);
    while (!stack.empty()) {
        // With A depending on B and B on C the size goes 1, 2, 3. The chain is refused as soon as
        // 256 lists are stacked, the list of abName among them.
        if (static_cast<std::int32_t>(stack.size()) >= AssetBundleLoaderBundles::kMaxDependencyDepth)
            return true;
        auto& [deps, next] = stack.back();
        if (next == deps.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the descent, so when the lower list is popped this one resumes
        // at its next dependency.
        const std::string dep = deps[next++];
        if (cached.TryGet(dep) || !seen.insert(dep).second)
            continue;
        // A dependency without a list still gets an empty entry, because the real walk makes a
        // call for it too and that call must count as a level.
        if (auto below = AssetBundleUtils::GetDirectDependencies(dep)) // `deps` is not used past this point
            stack.emplace_back(std::move(*below), 0);
        else
            stack.emplace_back(std::vector<std::string>(), 0);
    }
    return false;
}

// One wording for both walks: CreateBundleRef logs it and LoadBundle throws it.
std::string TooDeepText(const std::string& abName) {
    return Platform::FormatText(AssetBundleLoaderBundles::kDependenciesTooDeep,
                                {abName, std::to_string(AssetBundleLoaderBundles::kMaxDependencyDepth)});
}
} // namespace

// Reads the loader's _setting at once, so the loader must have its settings in place before it
// creates this object.
AssetBundleLoaderBundles::AssetBundleLoaderBundles(AssetBundleLoader& loader)
    : _loader(loader),
      _bundleGcStrategy(std::make_unique<DefaultBundleCollector>(loader._setting->defaultBundleCollectorSetting)) {}

AssetBundleLoaderBundles::~AssetBundleLoaderBundles() = default;

// No value means that the bundle has no substitute; callers then fall back to abName. The
// substitute changes only the file that is opened, while references stay stored under the original
// name.
std::optional<std::string> AssetBundleLoaderBundles::Substitute(const std::string& abName) const {
    const auto it = _customBundleVariantDict.find(abName);
    return it == _customBundleVariantDict.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// An empty substitute removes the entry, and a second call for the same bundle replaces the first.
// Only the map changes here: a bundle already open stays as it is, and the new name counts from
// the next open.
void AssetBundleLoaderBundles::SetBundleSubstitute(const std::string& bundleName,
                                                   const std::string& substituteBundleName) {
    if (bundleName.empty()) {
        AssetsLogger::LogError({AssetBundleLoader::kBadVariantName});
        return;
    }
    if (substituteBundleName.empty())
        _customBundleVariantDict.erase(bundleName);
    else
        _customBundleVariantDict[bundleName] = substituteBundleName;
}

// Returns the path from GetAssetBundlePath once the name has passed the virtual path check and,
// when there is a root, the confinement below it. Only VirtualPathRefused becomes an empty result;
// any other exception reaches the caller.
std::optional<std::string> AssetBundleLoaderBundles::CheckedBundlePath(const std::string& abName,
                                                                       const std::string& fileName) {
    try {
        Core::FileSystem::VirtualPath::Check(fileName);
        const std::string relative = AssetBundleUtils::GetRelativeBundlePath(fileName);
        std::string root = Core::FileSystem::OuterPackage::GetRootPath();
        // Trailing slashes go because one is added below: "/data/app//" becomes "/data/app". The
        // size test keeps a root of "/" from becoming empty, which would skip the confinement.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (!root.empty()) {
            // Confine resolves in full only when a link lies on the way (one lstat per existing part, where a
            // full resolution costs several calls per part); a refusal is worded by Resolve, as it always was.
            using Core::FileSystem::VirtualPath;
            const std::string full = root + "/" + VirtualPath::Check(relative);
            try {
                VirtualPath::Confine(root, full);
            } catch (const Core::FileSystem::VirtualPathRefused&) {
                // Confine's refusal is not final. Resolve decides, and if it does not throw, the
                // name is accepted.
                VirtualPath::Resolve(root, relative);
            }
        }
        return AssetBundleUtils::GetAssetBundlePath(fileName);
    } catch (const Core::FileSystem::VirtualPathRefused& e) {
        AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kBundleNameRefused, {abName, e.what()})});
        return std::nullopt;
    }
}

// Makes references only and opens no file. A name that is blacklisted or refused still gets a
// reference, so callers and dependents have an object to hold.
std::shared_ptr<BundleRef> AssetBundleLoaderBundles::CreateBundleRef(const std::string& abName) {
    if (auto ref = _cachedBundleDict.TryGet(abName))
        return ref;
    if (WalkLevels() == 0 && ChainTooDeep(abName, _cachedBundleDict)) {
        AssetsLogger::LogError({TooDeepText(abName)});
        // The refused reference is stored as well, so the next request for this name returns it at
        // the top without measuring the chain or logging again. It is made with a dependency count
        // of 0 because none will be added.
        auto refused = std::make_shared<BundleRef>(abName, _bundleGcStrategy.get(), 0);
        refused->SetAssetBundle(nullptr, true); // as a refused name: no bundle, and its load fails
        _cachedBundleDict.Set(abName, refused);
        return refused;
    }
    const WalkLevel level;
    const auto deps = AssetBundleUtils::GetDirectDependencies(abName);
    auto ref = std::make_shared<BundleRef>(abName, _bundleGcStrategy.get(),
                                           static_cast<std::int32_t>(deps ? deps->size() : 0));
    if (_bundleBlacklist.contains(abName) || !CheckedBundlePath(abName, Substitute(abName).value_or(abName)))
        ref->SetAssetBundle(nullptr, true);
    // Stored before the dependencies are walked: if A needs B and B needs A, the inner call for A
    // finds this reference and returns instead of recursing without end.
    _cachedBundleDict.Set(abName, ref);
    if (deps)
        for (const auto& dep : *deps)
            ref->AddDepBundle(CreateBundleRef(dep));
    return ref;
}

// Tries the places in order: an entry inside a package file, which opens at an offset; a path
// within the inner package; a file on the device; and last the download. A null result is logged
// here, and remoteStarted tells the caller whether a download may still supply the bundle.
std::shared_ptr<Platform::AssetBundle>
AssetBundleLoaderBundles::OpenBundleNow(const std::string& abName, const std::string& assetPath, bool& remoteStarted) {
    const std::string fileName = Substitute(abName).value_or(abName);
    const auto checked = CheckedBundlePath(abName, fileName);
    if (!checked)
        return nullptr;
    const std::string& path = *checked;
    if (path.empty())
        throw std::runtime_error(AssetBundleLoader::kBundleNotExits + ("\"" + abName + "\""));
    std::string file;
    std::uint64_t offset = 0;
    std::shared_ptr<Platform::AssetBundle> bundle;
    // Fetched at once. The download's end only queues the name (any thread); the next update clears the
    // reference's remote-loading mark.
    const auto remoteLoad = [&] {
        _loader._subpackage->RemoteLoadForSyncLoad(
            assetPath, abName, Substitute(abName),
            [queue = _loader._bundleTasks->CancelDelayReleaseQueue()](const std::string& name) { queue->Push(name); });
        // Without a download service nothing will arrive, so the flag stays false and the failure
        // below is logged as an error rather than a warning.
        remoteStarted = _loader._downloadService != nullptr;
    };
    if (InnerPackage::TryGetFileEntry(path, file, offset)) {
        bundle = Platform::AssetBundle::LoadFromFile(file, offset);
        if (!bundle)
            AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kSyncInnerFailedAt,
                                                         {assetPath, file, std::to_string(offset)})});
    } else if (InnerPackage::IsInnerPath(path)) {
        bundle = Platform::AssetBundle::LoadFromFile(path, 0);
        if (!bundle)
            AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kSyncInnerFailed, {assetPath, path})});
    } else if (Platform::FileSystem::Exists(path)) {
        // Updating the access time is a side task: a failure is logged and the bundle is opened
        // all the same.
        if (_loader._enableAccessTimeModified) {
            try {
                Platform::FileSystem::SetLastAccessTimeNow(path);
            } catch (const std::exception& e) {
                AssetsLogger::LogError(
                    {Platform::FormatText(AssetBundleLoadTask::kAccessTimeFailed, {path, e.what()})});
            }
        }
        bundle = Platform::AssetBundle::LoadFromFile(path, 0);
        if (!bundle) {
            AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kSyncOuterFailed, {assetPath, path})});
            // A stored subpackage bundle that does not open as one is damaged: dropped with the ready marks that
            // vouch for it, it is fetched again at once, as a missing one is.
            if (_loader._downloadService && _loader._downloadService->DropDamagedFile(fileName))
                remoteLoad();
        }
    } else {
        remoteLoad(); // not on the device
    }
    if (!bundle && remoteStarted)
        AssetsLogger::LogWarning({AssetBundleLoader::kBundleLoadFailed + path});
    else if (!bundle)
        AssetsLogger::LogError({AssetBundleLoader::kBundleLoadFailed + path});
    return bundle;
}

// Finishes any load task for the name, then returns the open reference, reopens an unloaded one,
// or makes a new one with its dependencies. The caller gets an uncounted reference and must call
// Retain itself to hold it.
std::shared_ptr<BundleRef> AssetBundleLoaderBundles::LoadBundle(const std::string& abName,
                                                                const std::string& assetPath) {
    _loader._setting->obfuscateBundle = false;
    auto& tasks = *_loader._bundleTasks;
    // The task is looked up again on each round, and the loop is left only when none exists for
    // the name or by the exception. Opening the file beside a running task would open the same
    // bundle twice.
    for (;;) {
        auto task = tasks.Find(abName);
        if (!task)
            break;
        if (task->IsRemoteLoading())
            throw VorexAssetException(Platform::FormatText(AssetBundleLoader::kSyncRemoteLoading, {assetPath, abName}));
        // A download still in flight below it: asked again, the check above gives up.
        if (!task->FinishOpenNow())
            continue;
        tasks.ProcesseDoneLoadTask(task);
    }
    // Looked up only after the loop, since finishing a task may have changed what the reference
    // holds.
    auto ref = _cachedBundleDict.TryGet(abName);
    if (ref && !ref->IsBundleUnloaded())
        return ref;
    // Measured only when there is no reference yet, because only that branch walks the
    // dependencies. Throwing here leaves no record behind.
    if (!ref && WalkLevels() == 0 && ChainTooDeep(abName, _cachedBundleDict))
        throw VorexAssetException(TooDeepText(abName));
    const WalkLevel level;
    std::shared_ptr<Platform::AssetBundle> bundle;
    bool remoteStarted = false;
    if (!_bundleBlacklist.contains(abName))
        bundle = OpenBundleNow(abName, assetPath, remoteStarted);
    const auto deps = AssetBundleUtils::GetDirectDependencies(abName);
    if (ref) {
        // The existing object is filled again rather than replaced, so dependents and assets that
        // hold it see the reopened bundle.
        ref->SetAssetBundle(bundle, true);
        if (remoteStarted)
            ref->EnableRemoteLoading(true);
    } else {
        ref = std::make_shared<BundleRef>(abName, bundle, _bundleGcStrategy.get(),
                                          static_cast<std::int32_t>(deps ? deps->size() : 0));
        if (remoteStarted)
            ref->EnableRemoteLoading(true);
        // Stored before the loop for the same reason as in CreateBundleRef: a dependency that
        // leads back here must find this reference.
        _cachedBundleDict.Set(abName, ref);
        if (deps)
            for (const auto& dep : *deps) {
                // A dependency that already has a reference is linked as it stands; only missing
                // ones are loaded. ChainTooDeep skips cached names to match this.
                auto depRef = _cachedBundleDict.TryGet(dep);
                ref->AddDepBundle(depRef ? depRef : LoadBundle(dep, assetPath));
            }
    }
    return ref;
}

void AssetBundleLoaderBundles::UnloadLoaded(bool unloadAllLoadedObjects) {
    // Names are gathered first and removed after the pass, because removing inside ForEach would
    // change the map while it is being walked. References that are not loaded stay in the map.
    std::vector<std::string> unloaded;
    _cachedBundleDict.ForEach([&](const std::string& name, const std::shared_ptr<BundleRef>& ref) {
        if (ref->IsLoaded()) {
            ref->Unload(unloadAllLoadedObjects);
            unloaded.push_back(name);
        }
    });
    for (const auto& name : unloaded)
        _cachedBundleDict.Remove(name);
    _cachedAssetDict.clear();
}

AssetDumpHelper::DumpInfo AssetBundleLoaderBundles::DumpInfo() const {
    AssetDumpHelper::DumpInfo info{AssetLoaderType::AssetBundle, {}, {}};
    for (const auto& [path, ref] : _cachedAssetDict)
        info.cachedAssetList.push_back({ref->AssetPath(), ref->BundleName(), ref->RefCount()});
    _cachedBundleDict.ForEach([&](const std::string&, const std::shared_ptr<BundleRef>& ref) {
        // Lists the full set of dependencies, not just the direct ones that the walks use.
        AssetDumpHelper::CachedBundle bundle{
            ref->BundleName(), AssetBundleUtils::GetAllDependencies(ref->BundleName()), {}, ref->RefCount()};
        for (const auto& asset : ref->AssetRefList())
            bundle.assetList.push_back(asset->AssetPath());
        info.cachedBundleList.push_back(std::move(bundle));
    });
    return info;
}

std::string AssetBundleLoaderBundles::DumpRecordsText() const {
    std::string text = "_cachedAssetDict.count:" + std::to_string(_cachedAssetDict.size()) + "\n";
    for (const auto& [path, ref] : _cachedAssetDict)
        text += path + " : " + std::to_string(ref->RefCount()) + "\n";
    // The count covers every reference, while the loop skips unloaded ones, so it can be larger
    // than the number of bundles listed.
    text += "\n_cachedBundleDict.count:" + std::to_string(_cachedBundleDict.Count()) + "\n";
    _cachedBundleDict.ForEach([&](const std::string& name, const std::shared_ptr<BundleRef>& ref) {
        if (ref->IsBundleUnloaded())
            return;
        text += "    " + name + " : " + std::to_string(ref->RefCount()) + "\n";
        // The second number is the bundle's reference count, not the number of its assets: a
        // bundle with count 3 and two assets prints 1/3 and 2/3.
        int index = 1;
        for (const auto& asset : ref->AssetRefList())
            text += Platform::FormatText("RefIndex: {0}/{1}, AssetPath: {2}, RefCount: {3}",
                                         {std::to_string(index++), std::to_string(ref->RefCount()), asset->AssetPath(),
                                          std::to_string(asset->RefCount())}) +
                    "\n";
    });
    return text;
}

std::string AssetBundleLoaderBundles::DumpUnloadedText() const {
    std::vector<std::shared_ptr<BundleRef>> unloaded;
    // Collected first, so that the count can head the section and the files are read outside
    // ForEach.
    _cachedBundleDict.ForEach([&](const std::string&, const std::shared_ptr<BundleRef>& ref) {
        if (ref->IsBundleUnloaded())
            unloaded.push_back(ref);
    });
    std::string text = "\nunloaded bundle count: " + std::to_string(unloaded.size()) + "\n";
    std::int64_t total = 0;
    for (const auto& ref : unloaded) {
        text += "    " + ref->BundleName() + " : ";
        std::string path;
        // A bundle with no path, or whose path is not an existing file, is listed without a size
        // and adds nothing to the total.
        if (AssetBundleUtils::TryGetAssetBundlePath(ref->BundleName(), path) && Platform::FileSystem::Exists(path)) {
            // The whole file is read to learn its length, so this dump is slow with many large
            // bundles. Division drops the remainder: 1500 bytes count as 1 KB and 1000 bytes as 0.
            const auto kb = static_cast<std::int64_t>(Platform::FileSystem::ReadAllBytes(path).size()) / 1024;
            total += kb;
            text += std::to_string(kb) + "KB";
        }
        text += "\n";
    }
    text += "unloaded bundle total size " + std::to_string(total / 1024) + "KB\n";
    text += "loaded bundle total size 0KB";
    return text;
}

} // namespace Vorex::Framework::Asset
