/*
 * Loads assets through AssetManager and holds the results by reference count until a group, a
 * tagged loader or an ordered queue lets them go. Requests go out with a lambda that receives the
 * reference, records it and then runs the caller's callback. The group and the tagged loader
 * capture a shared pointer to themselves, so they survive until their loads end, and asynchronous
 * calls on them need an owner holding a shared pointer. The ordered queue is one shared instance,
 * captured by plain pointer.
 */
#include "framework/asset/group/AssetGroup.h"

#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {
namespace {

Type TypeOrObject(std::optional<Type> type) {
    return type.value_or(Type(typeid(Platform::Object)));
}

std::shared_ptr<Platform::Object> ObjectOf(const std::shared_ptr<IAssetRef>& assetRef) {
    return assetRef ? assetRef->AssetObject() : nullptr;
}

// Kept inside a function so that it is built on first use, whatever the order of static
// initialisation. The reference to the owning pointer lets one caller fill it and another empty
// it.
std::unique_ptr<AssetSequenceLoader>& SharedSequenceLoader() {
    static std::unique_ptr<AssetSequenceLoader> loader;
    return loader;
}

// The registration is a side effect of initialising this constant at start-up; the value itself is
// not read.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetSequenceLoader", [] { AssetSequenceLoader::ResetForTests(); });

} // namespace

std::shared_ptr<Platform::Object> AssetGroup::LoadAsset(const std::string& assetPath, std::optional<Type> type) {
    // A stored path is answered whatever type is asked for, since the path alone is the key.
    if (const auto found = _assetRefDict.find(assetPath); found != _assetRefDict.end())
        return ObjectOf(found->second);
    auto assetRef = AssetManager::LoadAsset(assetPath, TypeOrObject(type));
    // A failed load is not stored, so the next call for this path tries again.
    if (!assetRef)
        return nullptr;
    assetRef->Retain();
    _assetRefDict[assetPath] = assetRef;
    return assetRef->AssetObject();
}

void AssetGroup::Store(const std::shared_ptr<IAssetRef>& assetRef) {
    // emplace reports whether the path was new. Two overlapping loads of one path both end here,
    // but only the first is retained, which matches the single release per entry in Release.
    if (assetRef && _assetRefDict.emplace(assetRef->AssetPath(), assetRef).second)
        assetRef->Retain();
}

void AssetGroup::Load(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback, std::any param,
                      bool urgent) {
    if (const auto found = _assetRefDict.find(assetPath); found != _assetRefDict.end()) {
        if (callback)
            callback(ObjectOf(found->second), param);
        return;
    }
    // The handler keeps the group alive until the load has ended.
    AssetCallback ready = [self = shared_from_this(), callback = std::move(callback)](
                              const std::shared_ptr<IAssetRef>& assetRef, const std::any& p) {
        // Stored before the caller's callback, so code in that callback already finds the asset in
        // the group. A null result stores nothing, but the callback still runs.
        self->Store(assetRef);
        if (callback)
            callback(ObjectOf(assetRef), p);
    };
    if (urgent)
        AssetManager::LoadAssetUrgent(assetPath, TypeOrObject(type), std::move(ready), std::move(param));
    else
        AssetManager::LoadAssetAsync(assetPath, TypeOrObject(type), std::move(ready), std::move(param));
}

void AssetGroup::LoadAssetAsync(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback,
                                std::any param) {
    Load(assetPath, type, std::move(callback), std::move(param), false);
}

void AssetGroup::LoadAssetAsyncUrgent(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback,
                                      std::any param) {
    Load(assetPath, type, std::move(callback), std::move(param), true);
}

void AssetGroup::LoadAssetListAsync(const std::vector<std::string>& assetList, const std::vector<Type>& typeList,
                                    ListCallback callback) {
    // One record shared by all the handlers of a list; it lives until the last of them is gone.
    struct CallbackParam2 {
        std::int32_t total = 0;
        std::int32_t count = 0;
        ListCallback callback;
    };
    auto record = std::make_shared<CallbackParam2>();
    // Set before the first request, so that a handler running early compares with the full total.
    record->total = static_cast<std::int32_t>(assetList.size());
    record->callback = std::move(callback);
    for (std::size_t i = 0; i < assetList.size(); ++i) {
        // A shorter type list is allowed: with three paths and one type, the second and third load
        // as the generic object type.
        const Type type = i < typeList.size() ? typeList[i] : Type(typeid(Platform::Object));
        AssetManager::LoadAssetAsync(
            assetList[i], type,
            [self = shared_from_this(), record](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
                self->Store(assetRef);
                // Failed entries and repeated paths count too, otherwise the total would not be
                // reached. Three paths give (false, 1), (false, 2) and (true, 3).
                ++record->count;
                if (record->callback)
                    record->callback(record->count == record->total, record->count);
            },
            {});
    }
}

void AssetGroup::Release() {
    // Moved out first, so code that reaches this group during a release sees it empty. The clear
    // is needed because a moved-from map has no guaranteed content.
    auto held = std::move(_assetRefDict);
    _assetRefDict.clear();
    for (const auto& [path, assetRef] : held)
        assetRef->Release();
}

void AssetGroupLoader::AddAssetReq(const std::string& path, std::optional<Type> type, const std::string& tag) {
    if (_assetDict.contains(tag)) {
        Platform::Log::Error(kDuplicatedTag);
        return;
    }
    // Reserves the tag before the load starts. The null entry makes the map's size the number of
    // requests, which CheckStatus compares with the arrivals.
    _assetDict.emplace(tag, nullptr);
    AssetManager::LoadAssetAsync(
        path, TypeOrObject(type),
        [self = shared_from_this()](const std::shared_ptr<IAssetRef>& assetRef, const std::any& p) {
            self->LoadAssetAction(assetRef, std::any_cast<std::string>(p));
        },
        tag);
}

void AssetGroupLoader::LoadAssetAction(const std::shared_ptr<IAssetRef>& assetRef, const std::string& tag) {
    ++_assetCount;
    _assetDict[tag] = assetRef;
    // The same test decides in Clear whether to release, so the two stay balanced. A reference
    // without an object is stored but not retained.
    if (assetRef && assetRef->AssetObject())
        assetRef->Retain();
    CheckStatus();
}

void AssetGroupLoader::Load() {
    _isStarted = true;
    CheckStatus();
}

// Runs on every arrival and on Load, so it does not matter which comes last. With three tags and
// two arrivals, Load finds 2 against 3 and waits for the third; with no requests, 0 equals 0 and
// Load calls back at once.
void AssetGroupLoader::CheckStatus() {
    if (_isStarted && _assetCount == static_cast<std::int32_t>(_assetDict.size()) && _callback)
        _callback(*this, _param);
}

// Null can mean an unknown tag, a pending request or a failed load.
std::shared_ptr<IAssetRef> AssetGroupLoader::GetAsset(const std::string& tag) const {
    const auto found = _assetDict.find(tag);
    return found == _assetDict.end() ? nullptr : found->second;
}

void AssetGroupLoader::Clear() {
    auto held = std::move(_assetDict);
    _assetDict.clear();
    for (const auto& [tag, assetRef] : held) {
        if (assetRef && assetRef->AssetObject())
            assetRef->Release();
    }
}

AssetSequenceLoader& AssetSequenceLoader::GetInstacne() {
    auto& loader = SharedSequenceLoader();
    if (!loader)
        loader.reset(new AssetSequenceLoader());
    return *loader;
}

void AssetSequenceLoader::ResetForTests() {
    SharedSequenceLoader().reset();
}

void AssetSequenceLoader::LoadAssetAsync(const std::string& path, std::optional<Type> type, AssetCallback callback,
                                         std::any param) {
    std::shared_ptr<AssetSequenceItem> item;
    if (!_pool.empty()) {
        item = std::move(_pool.front());
        _pool.pop_front();
    } else {
        item = std::make_shared<AssetSequenceItem>();
    }
    item->_callback = std::move(callback);
    item->_param = std::move(param);
    // The place in the queue is taken before the load starts, so the order is that of the calls
    // and a result arriving early finds its item. The caller's parameter waits in the item, which
    // is why the request itself carries none.
    _queue.push_back(item);
    AssetManager::LoadAssetAsync(
        path, TypeOrObject(type),
        [this, item](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) { OnAssetReady(assetRef, item); },
        {});
}

void AssetSequenceLoader::OnAssetReady(const std::shared_ptr<IAssetRef>& assetRef,
                                       const std::shared_ptr<AssetSequenceItem>& item) {
    item->_assetRef = assetRef;
    // Set for a null result too; otherwise one failed load would block everything queued behind
    // it.
    item->_isReady = true;
    if (assetRef)
        assetRef->Retain();
    Drain();
}

// Works from the front and stops at the first item still loading. With A, B and C requested and C
// arriving first, nothing is called; A's arrival calls A, and B's then calls B and C.
void AssetSequenceLoader::Drain() {
    while (!_queue.empty() && _queue.front()->IsReady()) {
        // Taken off the queue before its callback runs, so a request or arrival during that
        // callback cannot deliver it twice.
        auto item = std::move(_queue.front());
        _queue.pop_front();
        // Holds its own pointer because the item's is reset below, before this destructor runs at
        // the end of the pass.
        struct ReleaseAfter {
            std::shared_ptr<IAssetRef> assetRef;
            ~ReleaseAfter() {
                if (assetRef)
                    assetRef->Release();
            }
        } releaseAfter{item->_assetRef};
        // A throwing callback passes its exception to whoever delivered the result, after the release; the item
        // is not returned to the pool.
        if (item->_callback)
            item->_callback(item->_assetRef, item->_param);
        item->_assetRef.reset();
        item->_callback = nullptr;
        item->_param.reset();
        // A reused item that was still marked ready would be delivered before its new load had
        // ended. The resets above keep a pooled item from holding on to the asset or to what the
        // callback captured.
        item->_isReady = false;
        _pool.push_back(std::move(item));
    }
}

} // namespace Vorex::Framework::Asset
