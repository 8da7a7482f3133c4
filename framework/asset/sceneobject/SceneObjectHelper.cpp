/*
 * Balances Retain and Release calls on asset references against the life of scene copies and
 * components. Instantiate records each copy with its reference in one static pool; Destroy,
 * ClearAllInvalidCache and DestoryAll take entries out again and give the references back.
 * AssetComponent keeps its own list instead, which SetImageTexture extends when an asynchronous
 * load completes. AloneAssetComponent does the same for a single slot.
 */
#include "framework/asset/sceneobject/SceneObjectHelper.h"

#include <algorithm>
#include <vector>

#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Framework::Asset {
namespace {

// Holding the object by shared_ptr keeps its memory valid after the engine destroys it, so
// IsDestroyed can still be asked and the entry still found by pointer.
struct Tracked {
    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<IAssetRef> assetRef;
};

// In creation order; an object appears at most once.
std::vector<Tracked>& ObjectPool() {
    static std::vector<Tracked> pool;
    return pool;
}

// Only the initializer matters: it registers the pool's reset during static initialization, and
// nothing reads the constant.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "SceneObjectHelper", [] { SceneObjectHelper::ResetForTests(); });

// A non-null pointer is not enough, since a destroyed object stays reachable through the
// shared_ptrs that still hold it.
bool Exists(const std::shared_ptr<Platform::SceneObject>& obj) {
    return obj && !obj->IsDestroyed();
}

} // namespace

std::shared_ptr<Platform::SceneObject> SceneObjectHelper::Instantiate(const std::shared_ptr<IAssetRef>& assetRef) {
    if (!assetRef || !assetRef->AssetObject()) {
        Platform::Log::Error(std::string(kInstantiateTag) + kInvalidRef);
        return nullptr;
    }
    auto original = std::dynamic_pointer_cast<Platform::SceneObject>(assetRef->AssetObject());
    if (!original) {
        Platform::Log::Error(std::string(kInstantiateTag) + kInvalidType);
        return nullptr;
    }
    // The entry and its Retain come only after the copy succeeded, so every refusal leaves both
    // the pool and the reference count unchanged.
    auto copy = Platform::Object::Instantiate(original);
    if (!copy) {
        Platform::Log::Error(std::string(kInstantiateTag) + kInstantiateFailed);
        return nullptr;
    }
    ObjectPool().push_back({copy, assetRef});
    assetRef->Retain();
    return copy;
}

std::shared_ptr<Platform::SceneObject>
SceneObjectHelper::InstantiateObjToParent(const std::shared_ptr<IAssetRef>& assetRef,
                                          const std::shared_ptr<Platform::Transform>& parentTransform,
                                          const std::optional<std::string>& name) {
    // The parent is checked before anything is made, so a missing one cannot leave behind a
    // tracked copy that the caller never receives.
    if (!assetRef || !assetRef->AssetObject() || !parentTransform)
        return nullptr;
    auto copy = Instantiate(assetRef);
    if (!copy)
        return nullptr;
    SetObjParent(copy, parentTransform);
    if (name)
        copy->SetName(*name);
    return copy;
}

bool SceneObjectHelper::SetObjParent(const std::shared_ptr<Platform::SceneObject>& child,
                                     const std::shared_ptr<Platform::Transform>& parent) {
    if (!child || !parent)
        return false;
    auto transform = child->GetTransform();
    // The local values are written after the parent is set, so the child ends exactly at the
    // parent's origin whatever SetParent does to them.
    transform->SetParent(parent);
    transform->SetLocalPosition(Platform::Vector3::Zero());
    transform->SetLocalScale(Platform::Vector3::One());
    transform->SetLocalRotation(Platform::Quaternion::Identity());
    return true;
}

// Null and already destroyed objects are ignored without a log. The entry of a copy destroyed
// elsewhere therefore stays in the pool until ClearAllInvalidCache or DestoryAll.
void SceneObjectHelper::Destroy(const std::shared_ptr<Platform::SceneObject>& obj) {
    if (Exists(obj))
        _Destroy(obj);
}

void SceneObjectHelper::_Destroy(const std::shared_ptr<Platform::SceneObject>& obj) {
    auto& pool = ObjectPool();
    const auto found =
        std::find_if(pool.begin(), pool.end(), [&](const Tracked& tracked) { return tracked.object == obj; });
    if (found == pool.end()) {
        Platform::Log::Error(std::string(kDestroyTag) + kNotFound + (Exists(obj) ? obj->GetName() : std::string()));
        return;
    }
    // The entry is moved out before the erase, which invalidates `found`; the local then keeps the
    // object and the reference alive for the calls below.
    Tracked tracked = std::move(*found);
    pool.erase(found);
    // ClearAllInvalidCache passes in copies that are already destroyed; for those only the Release
    // remains to be done.
    if (Exists(tracked.object))
        Platform::Object::Destroy(tracked.object);
    tracked.assetRef->Release();
}

void SceneObjectHelper::ClearAllInvalidCache() {
    // _Destroy erases from the pool, which would invalidate a running iteration over it, so the
    // dead copies are collected first and removed in a second pass.
    std::vector<std::shared_ptr<Platform::SceneObject>> disposed;
    for (const Tracked& tracked : ObjectPool()) {
        if (!Exists(tracked.object))
            disposed.push_back(tracked.object);
    }
    for (const auto& obj : disposed)
        _Destroy(obj);
}

void SceneObjectHelper::DestoryAll() {
    // Works on a detached pool, so code that reaches the helper while objects are being destroyed
    // cannot disturb this loop. The clear makes the moved-from vector certain to be empty.
    auto pool = std::move(ObjectPool());
    ObjectPool().clear();
    for (Tracked& tracked : pool) {
        if (Exists(tracked.object))
            Platform::Object::Destroy(tracked.object);
        tracked.assetRef->Release();
    }
}

std::size_t SceneObjectHelper::TrackedCount() {
    return ObjectPool().size();
}

// Forgets the entries without destroying the copies or releasing their references.
void SceneObjectHelper::ResetForTests() {
    ObjectPool().clear();
}

AssetComponent::~AssetComponent() {
    Clear();
}

void AssetComponent::AddRef(const std::shared_ptr<IAssetRef>& assetRef) {
    if (!assetRef)
        return;
    // One Retain goes with one list entry; a reference added twice is listed twice and needs two
    // releases.
    assetRef->Retain();
    _assetList.push_back(assetRef);
}

void AssetComponent::RemoveFirstRef(const std::shared_ptr<IAssetRef>& assetRef) {
    if (!assetRef)
        return;
    assetRef->Release();
    if (const auto found = std::find(_assetList.begin(), _assetList.end(), assetRef); found != _assetList.end())
        _assetList.erase(found);
}

void AssetComponent::Clear() {
    // Emptying the member first makes a repeated Clear harmless: the destructor running after
    // OnDestroy finds no entries and releases nothing twice.
    auto held = std::move(_assetList);
    _assetList.clear();
    for (const auto& assetRef : held)
        assetRef->Release();
}

void AssetComponent::OnDestroy() {
    Clear();
    // The map is emptied but stays allocated. Its values are plain shared_ptrs without a Retain of
    // their own, so there is nothing to release here.
    if (_texture2AssetRef)
        _texture2AssetRef->clear();
    _pendingRelease.clear();
}

void AssetComponent::SetImageTexture(const std::shared_ptr<Platform::RawImage>& image, const std::string& assetPath) {
    if (!image)
        return;
    if (!_texture2AssetRef)
        _texture2AssetRef =
            std::make_unique<std::unordered_map<const Platform::Texture2D*, std::shared_ptr<IAssetRef>>>();
    // Stays null when the image has no texture or shows one that this component did not load;
    // releaseOld then does nothing.
    std::shared_ptr<IAssetRef> oldRef;
    if (auto texture = image->GetTexture()) {
        if (const auto found = _texture2AssetRef->find(texture.get()); found != _texture2AssetRef->end())
            oldRef = found->second;
    }
    // Loads started for this image before one ends all see the same old reference: they share one release.
    auto& pending = _pendingRelease[image.get()];
    if (!pending || pending->oldRef != oldRef || pending->released)
        pending = std::make_shared<PendingRelease>(PendingRelease{oldRef, false});
    // `pending` refers to the map slot, which a later request may replace, so the callback gets
    // its own pointer to the record. Example: the image shows A, and loads of B and C start. Both
    // hold the record for A; when B completes it releases A and sets the flag, and C then skips
    // the release.
    std::shared_ptr<PendingRelease> release = pending;
    auto releaseOld = [this, release] {
        if (release->oldRef && !release->released) {
            release->released = true;
            RemoveFirstRef(release->oldRef);
        }
    };
    if (assetPath.empty()) {
        releaseOld();
        image->SetTexture(nullptr);
        return;
    }
    // Weak pointers let a pending load keep neither the image nor the component alive.
    std::weak_ptr<Platform::RawImage> weakImage = image;
    std::weak_ptr<AssetComponent> self = std::static_pointer_cast<AssetComponent>(shared_from_this());
    AssetManager::LoadAssetAsync(
        assetPath, typeid(Platform::Texture2D),
        [self, weakImage, releaseOld, assetPath](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
            // releaseOld uses a raw `this`, so the component has to be locked before it is called
            // and stay locked until the callback ends.
            auto component = self.lock();
            if (!component || component->IsDestroyed())
                return;
            releaseOld();
            if (!assetRef || !assetRef->AssetObject()) {
                Platform::Log::Error(std::string(kLoadTextureFailed) + assetPath);
                return;
            }
            component->AddRef(assetRef);
            auto texture = std::dynamic_pointer_cast<Platform::Texture2D>(assetRef->AssetObject());
            if (auto image = weakImage.lock()) {
                image->SetTexture(texture);
                // This entry lets the next SetImageTexture get from the shown texture back to its
                // reference. An asset of another type gives a null texture, which blanks the image
                // and is not recorded.
                if (texture)
                    (*component->_texture2AssetRef)[texture.get()] = assetRef;
            }
        },
        {});
}

// After OnDestroy the slot is already null, so this releases only when the component goes away
// without that event.
AloneAssetComponent::~AloneAssetComponent() {
    if (m_AssetRef)
        m_AssetRef->Release();
}

void AloneAssetComponent::SetAssetRef(std::shared_ptr<IAssetRef> assetRef) {
    if (m_AssetRef)
        m_AssetRef->Release();
    m_AssetRef = std::move(assetRef);
    if (m_AssetRef)
        m_AssetRef->Retain();
}

} // namespace Vorex::Framework::Asset
