// engine/assets/IAssetLoader.h
//
// The asset seam of the engine layer: IAssetRef (a loaded asset handed out with a reference count), AssetRef (the
// layer's own reference), IAssetLoader (the replaceable loader the host installs) and AssetLoaderAdaptor (the
// installed loader's slot, the loaders placed in front of it for their own paths, and the load-start, load-finish
// and unload events by asset path).
// A loader answers each load exactly once, on the main thread, with a reference whose AssetObject is the loaded
// object or with none on failure; every successful answer is balanced by one Release.
// Threads: the events may be subscribed from any thread (each change swaps a new handler list in by compare and
// swap); they are raised at once on the thread that starts a load or runs the loader's answer. The slot and the
// path loaders are set on the main thread; the routing of loads and releases is guarded, so any thread may use it.
#pragma once
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"

namespace ElvoraEngine {

class IAssetRef {
public:
    virtual ~IAssetRef() = default;
    virtual std::shared_ptr<Platform::Object> AssetObject() const = 0;
};

class AssetRef : public IAssetRef {
public:
    AssetRef(std::string path, std::shared_ptr<Platform::Object> object)
        : asset(std::move(object)), assetPath(std::move(path)) {}
    std::shared_ptr<Platform::Object> AssetObject() const override { return asset; }
    const std::string& AssetPath() const { return assetPath; }
    int RefCount() const { return refCount.load(std::memory_order_acquire); }
    void Retain() { refCount.fetch_add(1, std::memory_order_acq_rel); }
    // No action at zero: the loader decides when to drop the reference.
    void Release() { refCount.fetch_sub(1, std::memory_order_acq_rel); }

    std::shared_ptr<Platform::Object> asset;
    std::string assetPath;
    std::atomic<int> refCount{1};
};

// The wanted asset class of a load: the engine's base object class when none is given.
inline constexpr const char* kAnyAssetType = "Object";

using AssetLoadCallback = std::function<void(std::shared_ptr<IAssetRef> asset, std::any param)>;
using SceneProgressCallback = std::function<void(bool isFinish, float progress, std::any param)>;
using AssetDelegate = std::function<void(const std::string& assetPath)>;

class IAssetLoader {
public:
    virtual ~IAssetLoader() = default;
    virtual void LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) = 0;
    virtual void LoadAssetAsync(const std::string& path, const std::string& type, AssetLoadCallback callback,
                                std::any param) = 0;
    virtual void Release(const std::shared_ptr<IAssetRef>& asset) = 0;
    virtual void UnloadAllAsset() = 0;
    virtual void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                                SceneProgressCallback callback, std::any param) = 0;
    virtual void UnloadSceneAsync(const std::string& path, SceneProgressCallback callback, std::any param) = 0;
};

// A multicast event whose subscription is lock-free: each change builds a new handler list and swaps it in by
// compare and swap, retrying when another thread changed it in between. A list that was replaced is kept (never
// freed while the event lives), so a raise that still walks it stays safe; subscriptions are rare.
class AssetEvent {
public:
    AssetEvent();
    ~AssetEvent();
    AssetEvent(const AssetEvent&) = delete;
    AssetEvent& operator=(const AssetEvent&) = delete;

    // Returns the handler's id for Remove.
    int Add(AssetDelegate handler);
    void Remove(int id);
    // Calls the handlers of the list current at the call, in the order they were added.
    void Raise(const std::string& assetPath) const;
    bool HasHandlers() const;

private:
    struct Handler {
        int id;
        AssetDelegate fn;
    };
    struct List {
        std::vector<Handler> handlers;
        List* retiredNext = nullptr;
    };
    void Retire(List* list);

    std::atomic<List*> m_list;
    std::atomic<List*> m_retired{nullptr};
    std::atomic<int> m_nextId{1};
};

class AssetLoaderAdaptor {
public:
    // The loader the layer asks: the installed one, or, while path loaders are placed, a router in front of it.
    static std::shared_ptr<IAssetLoader> AssetLoader();
    // Installs (or, with null, removes) the host's loader; path loaders in front of it stay.
    static void SetAssetLoader(std::shared_ptr<IAssetLoader> loader);
    // Places `loader` in front of the installed one for the paths `owns` accepts (the earliest placed that accepts
    // a path answers it); all other loads and the scene requests go to the installed loader, each reference's
    // Release to the loader that gave it, UnloadAllAsset to every loader. Returns the id RemovePathLoader takes.
    static int AddPathLoader(std::function<bool(const std::string& path)> owns, std::shared_ptr<IAssetLoader> loader);
    static void RemovePathLoader(int id);

    static void OnAssetLoadStart(const std::string& assetPath) { onAssetLoadStart.Raise(assetPath); }
    static void OnAssetLoadFinish(const std::string& assetPath) { onAssetLoadFinish.Raise(assetPath); }
    static void OnAssetUnload(const std::string& assetPath) { onAssetUnload.Raise(assetPath); }

    static inline AssetEvent onAssetLoadStart;
    static inline AssetEvent onAssetLoadFinish;
    static inline AssetEvent onAssetUnload;
};

} // namespace ElvoraEngine
