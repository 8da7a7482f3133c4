// framework/asset/sceneobject/SceneObjectHelper.h
//
// Ties asset references to scene objects, so that a template stays loaded while copies of it exist and a
// texture while an image shows it.
// - SceneObjectHelper: makes copies of asset templates and keeps one Retain of the template's reference per
//   copy, given back when the copy is destroyed through it (Destroy, DestoryAll) or found destroyed by other
//   means (ClearAllInvalidCache, for copies that went with their scene).
// - AssetComponent: holds any number of references (once per Retain) until its object is destroyed, and loads
//   textures into images with the same bookkeeping.
// - AloneAssetComponent: holds exactly one reference.
// Threads: main thread; a component reclaimed without its destroy event only releases references.
#pragma once
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/asset/AssetFwd.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class RawImage;
class Texture2D;
} // namespace Platform

namespace Vorex::Framework::Asset {

class SceneObjectHelper {
public:
    static constexpr const char* kInstantiateTag = "[SceneObjectHelper.Instantiate] ";
    static constexpr const char* kDestroyTag = "[SceneObjectHelper.Destroy] ";
    static constexpr const char* kInvalidRef = "assetRef is invalid";
    static constexpr const char* kInvalidType = "assetRef.AssetObject type is invalid";
    static constexpr const char* kInstantiateFailed = "Instantiate failed";
    // Followed by the object's name.
    static constexpr const char* kNotFound = "not found target obj : ";

    // A copy of the reference's template, tracked with one Retain of the reference; null (logged) otherwise.
    static std::shared_ptr<Platform::SceneObject> Instantiate(const std::shared_ptr<IAssetRef>& assetRef);
    // Instantiate, then SetObjParent; `name` renames the copy. Null without a log when an argument is missing.
    static std::shared_ptr<Platform::SceneObject>
    InstantiateObjToParent(const std::shared_ptr<IAssetRef>& assetRef,
                           const std::shared_ptr<Platform::Transform>& parentTransform,
                           const std::optional<std::string>& name = std::nullopt);
    // Parents the child and resets its local position, scale and rotation. False when either is missing.
    static bool SetObjParent(const std::shared_ptr<Platform::SceneObject>& child,
                             const std::shared_ptr<Platform::Transform>& parent);
    // Destroys a tracked copy and releases its reference; an untracked object is logged (kNotFound) and left.
    static void Destroy(const std::shared_ptr<Platform::SceneObject>& obj);
    // Releases the references of tracked copies that no longer exist.
    static void ClearAllInvalidCache();
    static void DestoryAll();

    static std::size_t TrackedCount();
    static void ResetForTests();

private:
    static void _Destroy(const std::shared_ptr<Platform::SceneObject>& obj);
};

class AssetComponent : public Platform::Behaviour {
public:
    // Followed by the path.
    static constexpr const char* kLoadTextureFailed = "Load texture falied ";

    ~AssetComponent() override;

    void AddRef(const std::shared_ptr<IAssetRef>& assetRef);
    // Releases the reference and removes its first occurrence.
    void RemoveFirstRef(const std::shared_ptr<IAssetRef>& assetRef);
    void Clear();
    // Loads `assetPath` as a texture into `image` (empty: releases the image's current texture and blanks it).
    // The reference behind the image's previous texture is released once, however many loads for the image
    // were started before the first ended.
    void SetImageTexture(const std::shared_ptr<Platform::RawImage>& image, const std::string& assetPath);

    std::size_t RefCount() const { return _assetList.size(); }
    void OnDestroy() override;

private:
    struct PendingRelease {
        std::shared_ptr<IAssetRef> oldRef;
        bool released = false;
    };

    std::list<std::shared_ptr<IAssetRef>> _assetList;
    std::unique_ptr<std::unordered_map<const Platform::Texture2D*, std::shared_ptr<IAssetRef>>> _texture2AssetRef;
    // Per image: the release of the reference behind its texture, shared by every load started for it meanwhile.
    std::unordered_map<const Platform::RawImage*, std::shared_ptr<PendingRelease>> _pendingRelease;
};

class AloneAssetComponent : public Platform::Behaviour {
public:
    ~AloneAssetComponent() override;

    std::shared_ptr<IAssetRef> AssetRef() const { return m_AssetRef; }
    // Releases the held reference, keeps the new one retained.
    void SetAssetRef(std::shared_ptr<IAssetRef> assetRef);
    void SetRef(std::shared_ptr<IAssetRef> assetRef) { SetAssetRef(std::move(assetRef)); }
    void Clear() { SetAssetRef(nullptr); }
    void OnDestroy() override { Clear(); }

private:
    std::shared_ptr<IAssetRef> m_AssetRef;
};

} // namespace Vorex::Framework::Asset
