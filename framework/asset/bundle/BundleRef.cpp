/*
 * Follows loaded assets and their bundle from first use to unloading, and works out when a
 * bundle's remaining holders are nothing but its own dependency cycle. Retains and releases of an
 * asset reference reach the bundle's count, and a release that may free something notifies the
 * collector, which DefaultBundleCollector turns into a queued name. Its later pass asks
 * IsDelayRelease first, then the count or CanReleaseCircularRef, and ends in Unload for a free
 * bundle or TryUnloadAsset for one still held. Both graph walks share one scratch set, so it must
 * be cleared before a walk starts and two walks must never overlap.
 */
#include "framework/asset/bundle/BundleRef.h"

#include <exception>
#include <unordered_set>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/IBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Component.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace Vorex::Framework::Asset {

namespace {

// The scratch set of both graph walks, shared by every bundle reference (main thread only).
std::unordered_set<std::string>& CheckedSet() {
    // The set keeps the names of the last walk until the next one clears it, so a walk started
    // without clearing would skip bundles it has not seen.
    Platform::RequireMainThread("BundleRef's circular walks");
    static std::unordered_set<std::string> set;
    return set;
}

// Compares the dynamic type itself, so an object of a class derived from T does not match, unlike
// with dynamic_cast.
template <class T> bool IsExactly(const Platform::Object& object) {
    return typeid(object) == typeid(T);
}

void LogLoadFailure(const std::exception& e, const std::string& what) {
    AssetsLogger::LogError({e.what()});
    AssetsLogger::LogError(
        {std::string(BundleRef::kLoadAssetPrefix) + "\"" + what + "\"" + BundleRef::kLoadAssetSuffix});
}

} // namespace

// A new reference starts with a count of 0 and does not yet hold its bundle; the first Retain does
// that.
BundleAssetRef::BundleAssetRef(std::string assetPath, std::string pBundleName, std::string pAssetName,
                               std::shared_ptr<Platform::Object> pAssetObject, std::shared_ptr<IBundleRef> pBundleRef)
    : _bundleRef(std::move(pBundleRef)), _bundleName(std::move(pBundleName)), _assetName(std::move(pAssetName)),
      _assetPath(std::move(assetPath)), _assetObject(std::move(pAssetObject)) {}

// fetch_add returns the old value, so adding 1 gives the new count. The step from 0 to 1 is passed
// on and later retains are not: three users of an asset add one to the bundle's count.
void BundleAssetRef::Retain() {
    if (m_refCount.fetch_add(1) + 1 == 1)
        if (auto bundle = _bundleRef.lock())
            bundle->Retain();
}

// Passes itself along so that the bundle can see this asset has lost its last user and notify the
// collector, even while other assets still hold the bundle. Once the bundle's record is gone, just
// the own count changes.
void BundleAssetRef::Release() {
    if (m_refCount.fetch_sub(1) - 1 < 1)
        if (auto bundle = _bundleRef.lock())
            bundle->Release(this);
}

std::shared_ptr<Platform::Object> BundleAssetRef::AssetObject() const {
    if (m_bundleUnloaded && !m_warned && Core::DevelopmentSetting::IsDevelopmentBuild()) {
        // Set in a const method, hence mutable: the warning comes once per reference, and the
        // object is handed out all the same.
        m_warned = true;
        AssetsLogger::LogWarning({Platform::FormatText(kReadAfterUnload, {_assetPath, _bundleName})});
    }
    return _assetObject;
}

bool BundleAssetRef::IsUnloadable() const {
    if (!_assetObject)
        return false;
    const Platform::Object& o = *_assetObject;
    return !(IsExactly<Platform::SceneObject>(o) || IsExactly<Platform::AudioClip>(o) ||
             IsExactly<Platform::Component>(o) || IsExactly<Platform::Behaviour>(o));
}

BundleRef::BundleRef(std::string pBundleName, IBundleCollector* collector, std::int32_t depCount)
    : _bundleName(std::move(pBundleName)), _collector(collector), _loadframeId(Platform::Time::FrameCount()) {
    if (depCount > 0) {
        _depBundleList.emplace();
        _depBundleList->reserve(static_cast<std::size_t>(depCount));
    }
    // The count is 0 here and no release may ever follow, so without this notice a bundle nobody
    // retains would not be looked at by the collector.
    if (_collector)
        _collector->OnRefCountToZero(this);
    _isUnloadble = AssetBundleUtils::IsUnloadbleBundle(_bundleName);
    // CountCircular relies on an empty set; names left by another bundle's walk would hide paths
    // that lead back to this one.
    CheckedSet().clear();
    const auto deps = AssetBundleUtils::GetDirectDependencies(_bundleName);
    _circularDepCount = CountCircular(deps ? *deps : std::vector<std::string>());
    _state.store(static_cast<std::int32_t>(BundleState::INIT));
    _flag.store(static_cast<std::int32_t>(BundleFlag::None));
}

// The delegated constructor runs first, so the collector is notified before the bundle object is
// stored, and the INIT state it sets is then replaced.
BundleRef::BundleRef(std::string pBundleName, std::shared_ptr<Platform::AssetBundle> pAssetBundle,
                     IBundleCollector* collector, std::int32_t depCount)
    : BundleRef(std::move(pBundleName), collector, depCount) {
    _assetBundle = std::move(pAssetBundle);
    _state.store(static_cast<std::int32_t>(BundleState::BUNDLE_LOADED));
}

BundleRef::~BundleRef() = default;

// With A depending on B and C, and both of these on A, the walk for A starts from B and C, finds A
// in each list and returns 2. That is the count A has when nothing but its cycle holds it.
std::int32_t BundleRef::CountCircular(const std::vector<std::string>& names) {
    // Every mention of this bundle in the lists of the bundles reachable from `names` (each walked once, through
    // any bundle but this one). The walk keeps its own list: a catalogue from outside may chain its bundles as
    // long as its bytes go.
    std::int32_t count = 0;
    std::vector<std::vector<std::string>> pending{names};
    while (!pending.empty()) {
        // Moved out before the pop, because the push_back below may reallocate the pending lists
        // while this one is still being read.
        const std::vector<std::string> list = std::move(pending.back());
        pending.pop_back();
        for (const auto& name : list) {
            if (name == _bundleName) {
                ++count;
            } else if (CheckedSet().insert(name).second) {
                if (auto deps = AssetBundleUtils::GetDirectDependencies(name))
                    pending.push_back(std::move(*deps));
            }
        }
    }
    return count;
}

// Adding the same dependency twice counts it twice, and Unload then releases it twice, as the list
// keeps both entries. The argument must not be null.
void BundleRef::AddDepBundle(const std::shared_ptr<BundleRef>& bundleRef) {
    bundleRef->_refcount.fetch_add(1);
    if (!_depBundleList) // made with a dependency count of 0: a list all the same, never a write through nothing
        _depBundleList.emplace();
    _depBundleList->push_back(bundleRef);
}

void BundleRef::Retain() {
    _refcount.fetch_add(1);
}

void BundleRef::Release(BundleAssetRef* assetRef) {
    const std::int32_t count = _refcount.fetch_sub(1) - 1;
    // With a circular count of 1, a release from 2 to 1 already notifies, since the holder left
    // may be the cycle itself. The same bundle can be reported several times; the collector skips
    // names it no longer finds in its map.
    if ((count == 0 || (assetRef && assetRef->RefCount() == 0) || count <= _circularDepCount) && _collector)
        _collector->OnRefCountToZero(this);
    if (count < 0)
        AssetsLogger::LogWarning({kRetainReleaseMismatch});
}

bool BundleRef::CanReleaseCircularRef() {
    CheckedSet().clear();
    // Outside a cycle the count alone decides and no walk is needed.
    if (_circularDepCount < 1)
        return _refcount.load() < 1;
    // Entered beforehand so that the walk does not come back to its starting bundle.
    CheckedSet().insert(_bundleName);
    return CanReleaseCircularRefInner();
}

bool BundleRef::CanReleaseCircularRefInner() {
    // Whether no bundle of the cycles reachable from this one (through bundles that are in a cycle, each walked
    // once) is held from outside its cycle; the walk keeps its own list, however long the chain.
    std::vector<std::shared_ptr<BundleRef>> pending;
    std::shared_ptr<BundleRef> held; // the bundle walked, kept alive while it is
    for (BundleRef* at = this;;) {
        // Say A and B depend on each other, both with a circular count of 1, and a user also holds
        // B. A passes with 1 against 1, but B has 2, so the answer for A is false: B still needs
        // it.
        if (at->_circularDepCount < at->_refcount.load())
            return false; // someone outside the cycle holds it
        if (at->_depBundleList)
            for (const auto& weak : *at->_depBundleList) {
                auto dep = weak.lock();
                // A dependency with a circular count of 0 has no path back to this bundle, so
                // whoever holds it does not matter here.
                if (dep && CheckedSet().insert(dep->_bundleName).second && dep->_circularDepCount > 0)
                    pending.push_back(std::move(dep));
            }
        if (pending.empty())
            return true;
        // Replacing held may destroy the bundle walked before, so this has to come after its
        // dependency list has been read.
        held = std::move(pending.back());
        pending.pop_back();
        at = held.get();
    }
}

// While this answers true, the collector's pass puts the name back in its queue instead of
// unloading anything. It also changes state: the audio flag is cleared below once the clip is
// ready.
bool BundleRef::IsDelayRelease() {
    // Gives callers the rest of the frame to retain what was just loaded, as its count may still
    // be 0.
    if (_loadframeId == Platform::Time::FrameCount())
        return true;
    if (_isUnloadble && _assetRefList.empty())
        return true;
    if (HasFlag(BundleFlag::REMOTE_LOADING))
        return true;
    if (HasFlag(BundleFlag::ASSET_AUDIO_LOADING)) {
        if (_assetRefList.empty())
            return true;
        const auto clip = std::dynamic_pointer_cast<Platform::AudioClip>(_assetRefList.front()->AssetObject());
        if (!clip || clip->loadState() != Platform::AudioDataLoadState::Loaded)
            return true;
        SetFlag(BundleFlag::ASSET_AUDIO_LOADING, false);
    }
    return false;
}

void BundleRef::SetFlag(BundleFlag flag, bool on) {
    // Atomic bit operations leave the other flags alone: clearing ASSET_AUDIO_LOADING (2) from 3
    // leaves REMOTE_LOADING (1).
    if (on)
        _flag.fetch_or(static_cast<std::int32_t>(flag));
    else
        _flag.fetch_and(~static_cast<std::int32_t>(flag));
}

bool BundleRef::HasFlag(BundleFlag flag) const {
    return (_flag.load() & static_cast<std::int32_t>(flag)) != 0;
}

void BundleRef::EnableRemoteLoading(bool enabled) {
    SetFlag(BundleFlag::REMOTE_LOADING, enabled);
}

void BundleRef::SetAssetBundle(std::shared_ptr<Platform::AssetBundle> bundle, bool showLog) {
    _assetBundle = std::move(bundle);
    // Set for a null bundle too, so IsLoaded() is also true after a failed load;
    // ShouldLoadBundle() tells whether there is an object.
    _state.store(static_cast<std::int32_t>(BundleState::BUNDLE_LOADED));
    _loadframeId = Platform::Time::FrameCount();
    if (!_assetBundle && showLog)
        AssetsLogger::LogError({kBundleLoadFailed + _bundleName});
}

void BundleRef::LoadAssetRef(const std::shared_ptr<BundleAssetRef>& bundleAssetRef, const std::string& assetPath,
                             const std::string& assetName, const std::optional<Type>& type) {
    try {
        _loadframeId = Platform::Time::FrameCount();
        // Joined before the load, so the reference is in the list even when there is no bundle
        // object or the load throws, and the collector can later find and drop it.
        _assetRefList.push_back(bundleAssetRef);
        if (!_assetBundle)
            return;
        auto object = type ? _assetBundle->LoadAsset(assetName, *type) : _assetBundle->LoadAsset(assetName);
        if (!object)
            AssetsLogger::LogError({"BundleRef " + _bundleName + kNotContainsAsset + assetName});
        bundleAssetRef->SetAssetObject(object);
        if (_isUnloadble && object) {
            // A clip still needs the bundle while its sound data loads. The flag holds back the
            // release, and TryUnloadAsset drops the bundle object later.
            if (std::dynamic_pointer_cast<Platform::AudioClip>(object))
                SetFlag(BundleFlag::ASSET_AUDIO_LOADING, true);
            else
                UnloadAssetBundle();
        }
    } catch (const std::exception& e) {
        LogLoadFailure(e, assetPath);
    }
}

std::shared_ptr<Platform::AssetBundleRequest> BundleRef::LoadAssetAsync(const std::string& assetName,
                                                                        const std::optional<Type>& type) {
    if (!_assetBundle)
        return nullptr;
    try {
        return _assetBundle->LoadAssetAsync(assetName, type);
    } catch (const std::exception& e) {
        LogLoadFailure(e, assetName);
        return nullptr;
    }
}

// Takes a reference whose object is already set, and treats the bundle file as LoadAssetRef does
// after its own load.
void BundleRef::AddBundleAssetRef(const std::shared_ptr<BundleAssetRef>& bundleAssetRef) {
    _assetRefList.push_back(bundleAssetRef);
    _loadframeId = Platform::Time::FrameCount();
    if (_isUnloadble && _assetBundle) {
        if (std::dynamic_pointer_cast<Platform::AudioClip>(bundleAssetRef->AssetObject()))
            SetFlag(BundleFlag::ASSET_AUDIO_LOADING, true);
        else
            UnloadAssetBundle();
    }
}

void BundleRef::UnloadAssetBundle() {
    if (!_assetBundle || HasFlag(BundleFlag::STREAMING_AUDIO))
        return;
    // False keeps the objects already loaded alive, which is what lets assets outlive the bundle
    // file. IsLoaded() stays true afterwards, since BUNDLE_UNLOADED ranks above BUNDLE_LOADING.
    _assetBundle->Unload(false);
    _assetBundle.reset();
    _state.store(static_cast<std::int32_t>(BundleState::BUNDLE_UNLOADED));
}

void BundleRef::Unload(bool unloadAllLoadedObjects) {
    if (_assetBundle) {
        _assetBundle->Unload(unloadAllLoadedObjects);
        _assetBundle.reset();
        _state.store(static_cast<std::int32_t>(BundleState::BUNDLE_UNLOADED));
    } else if (unloadAllLoadedObjects) {
        // The bundle object went earlier, so the engine can no longer unload its assets in one
        // call and they are taken one by one.
        for (const auto& asset : _assetRefList)
            if (asset->IsUnloadable())
                Platform::AssetBundle::UnloadAsset(asset->AssetObject());
    }
    // Must follow the loop above: marking first would make its AssetObject() reads log the
    // read-after-unload warning.
    for (const auto& asset : _assetRefList)
        asset->MarkBundleUnloaded();
    _assetRefList.clear();
    const std::int32_t count = _refcount.load();
    if (count != 0 && _circularDepCount < count)
        AssetsLogger::LogWarning({"BundleRef :" + _bundleName + kUnloadRefcountNotZero + std::to_string(count)});
    // If A and B hold each other with counts of 1, unloading A takes B to 0 and so notifies the
    // collector about B. Clearing the list keeps a second Unload from releasing the dependencies
    // again.
    if (_depBundleList) {
        for (const auto& weak : *_depBundleList)
            if (const auto dep = weak.lock())
                dep->Release(nullptr);
        _depBundleList->clear();
    }
}

std::int32_t
BundleRef::TryUnloadAsset(std::unordered_map<std::string, std::shared_ptr<BundleAssetRef>>& cachedAssetDict,
                          std::int32_t maxCount) {
    std::int32_t removed = 0;
    for (auto it = _assetRefList.begin(); it != _assetRefList.end();) {
        // Unused references lose their object and their cache entry, so someone who kept the
        // pointer without retaining it finds no asset. The list's own pointer keeps the reference
        // alive until the erase.
        if ((*it)->RefCount() < 1) {
            (*it)->SetAssetObject(nullptr);
            cachedAssetDict.erase((*it)->AssetPath());
            it = _assetRefList.erase(it);
            ++removed;
        } else {
            ++it;
        }
        // A maxCount of 0 or less means no limit.
        if (maxCount > 0 && removed >= maxCount)
            break;
    }
    // Reached for a bundle kept back for an audio clip: with the loading over and the clip still
    // in use, the bundle file can go.
    if (_isUnloadble && _assetBundle && !_assetRefList.empty())
        UnloadAssetBundle();
    return removed;
}

} // namespace Vorex::Framework::Asset
