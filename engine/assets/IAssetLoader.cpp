/*
 * Keeps event subscribers without locks and sends each load and release to the loader responsible
 * for it. An event change copies the current handler list, edits the copy and swaps it in; the old
 * list joins a retired chain that the destructor frees. Loads through the router try the path
 * loaders first, then the installed one, and a path loader's references are noted by address so
 * that Release finds the way back. The routing state sits in one Routes object behind one mutex,
 * which is let go before a loader's method is called.
 */
#include "engine/assets/IAssetLoader.h"

#include <mutex>
#include <unordered_map>

namespace ElvoraEngine {

// The pointer is never null: an event starts with an empty list, so Add, Remove and Raise read
// through it without a check.
AssetEvent::AssetEvent() : m_list(new List) {}

AssetEvent::~AssetEvent() {
    delete m_list.load();
    for (List* list = m_retired.load(); list;) {
        List* next = list->retiredNext;
        delete list;
        list = next;
    }
}

void AssetEvent::Retire(List* list) {
    list->retiredNext = m_retired.load(std::memory_order_relaxed);
    // A failed exchange writes the head that another thread just set into list->retiredNext, so
    // the empty body retries with the link already right.
    while (!m_retired.compare_exchange_weak(list->retiredNext, list, std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
}

int AssetEvent::Add(AssetDelegate handler) {
    const int id = m_nextId.fetch_add(1, std::memory_order_relaxed);
    List* current = m_list.load(std::memory_order_acquire);
    for (;;) {
        auto* next = new List{current->handlers, nullptr};
        next->handlers.push_back({id, handler});
        // On failure, current now points to the list that won and the next round copies that one,
        // so the other thread's change is not lost. Replaced lists stay allocated, so an equal
        // pointer means the same list, never a new one at a reused address.
        if (m_list.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
            Retire(current);
            return id;
        }
        delete next;
    }
}

void AssetEvent::Remove(int id) {
    List* current = m_list.load(std::memory_order_acquire);
    for (;;) {
        auto* next = new List{current->handlers, nullptr};
        std::erase_if(next->handlers, [id](const Handler& h) { return h.id == id; });
        // An unknown or already removed id leaves the size as it was, so nothing is swapped in.
        if (next->handlers.size() == current->handlers.size()) {
            delete next;
            return;
        }
        if (m_list.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
            Retire(current);
            return;
        }
        delete next;
    }
}

void AssetEvent::Raise(const std::string& assetPath) const {
    const List* list = m_list.load(std::memory_order_acquire);
    // The walk keeps to the list loaded above: a handler added during the raise is first called by
    // the next one, and a handler removed during it is still called by this one.
    for (const Handler& handler : list->handlers)
        handler.fn(assetPath);
}

bool AssetEvent::HasHandlers() const {
    return !m_list.load(std::memory_order_acquire)->handlers.empty();
}

namespace {

struct PathLoader {
    int id;
    std::function<bool(const std::string&)> owns;
    std::shared_ptr<IAssetLoader> loader;
};

// The installed loader and the path loaders in front of it, with the references the path loaders handed out
// (a reference names no path, so its Release finds its loader here).
struct Routes {
    std::mutex mutex;
    std::shared_ptr<IAssetLoader> installed; // none until the host installs one
    std::vector<PathLoader> paths;
    struct Given {
        std::weak_ptr<IAssetRef> ref; // tells a reference from a later one at the same address
        std::shared_ptr<IAssetLoader> loader;
    };
    // The key does not keep the reference alive, but the entry does own its loader, so a removed
    // path loader lives on until its references are back.
    std::unordered_map<const IAssetRef*, Given> given;
    int nextId = 1;

    // The earliest placed match wins. The predicate runs with the mutex held, so it must not call
    // back into AssetLoaderAdaptor: one thread cannot lock a std::mutex twice.
    std::shared_ptr<IAssetLoader> For(const std::string& path) {
        std::lock_guard lock(mutex);
        for (const auto& p : paths)
            if (p.owns(path))
                return p.loader;
        return nullptr;
    }
    std::shared_ptr<IAssetLoader> Installed() {
        std::lock_guard lock(mutex);
        return installed;
    }
};

Routes& TheRoutes() {
    static Routes routes;
    return routes;
}

class RoutingLoader : public IAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string& type, AssetLoadCallback callback,
                        std::any param) override {
        auto& routes = TheRoutes();
        if (auto owner = routes.For(path)) {
            owner->LoadAssetAsync(
                path, type,
                [owner, callback = std::move(callback)](std::shared_ptr<IAssetRef> asset, std::any p) {
                    if (asset) {
                        // Noted before the callback runs, so a Release made inside it finds the
                        // owner. The lock ends first because that Release takes it too.
                        std::lock_guard lock(TheRoutes().mutex);
                        TheRoutes().given[asset.get()] = {asset, owner};
                    }
                    if (callback)
                        callback(std::move(asset), std::move(p));
                },
                std::move(param));
        } else if (auto installed = routes.Installed()) {
            installed->LoadAssetAsync(path, type, std::move(callback), std::move(param));
        } else if (callback) {
            callback(nullptr, std::move(param));
        }
    }
    void Release(const std::shared_ptr<IAssetRef>& asset) override {
        auto& routes = TheRoutes();
        std::shared_ptr<IAssetLoader> owner;
        {
            std::lock_guard lock(routes.mutex);
            auto it = routes.given.find(asset.get());
            // The weak reference must still lead to this very object. An entry left by a freed
            // reference at the same address fails the test; the release then goes to the installed
            // loader and the old entry is erased.
            if (it != routes.given.end() && it->second.ref.lock() == asset)
                owner = std::move(it->second.loader);
            else
                owner = routes.installed;
            if (it != routes.given.end())
                routes.given.erase(it);
        }
        if (owner)
            owner->Release(asset);
    }
    void UnloadAllAsset() override {
        std::vector<std::shared_ptr<IAssetLoader>> all;
        {
            auto& routes = TheRoutes();
            std::lock_guard lock(routes.mutex);
            for (const auto& p : routes.paths)
                all.push_back(p.loader);
            all.push_back(routes.installed);
        }
        for (const auto& loader : all)
            if (loader)
                loader->UnloadAllAsset();
    }
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode mode, SceneProgressCallback callback,
                        std::any param) override {
        if (auto installed = TheRoutes().Installed())
            installed->LoadSceneAsync(path, mode, std::move(callback), std::move(param));
    }
    void UnloadSceneAsync(const std::string& path, SceneProgressCallback callback, std::any param) override {
        if (auto installed = TheRoutes().Installed())
            installed->UnloadSceneAsync(path, std::move(callback), std::move(param));
    }
};

} // namespace

std::shared_ptr<IAssetLoader> AssetLoaderAdaptor::AssetLoader() {
    static const auto router = std::make_shared<RoutingLoader>();
    auto& routes = TheRoutes();
    std::lock_guard lock(routes.mutex);
    // A path loader's reference that is still out keeps the router in use after the last
    // RemovePathLoader. With one loader removed and one reference out, paths is empty but given
    // holds one entry; its Release empties given, and the next call returns the installed loader
    // itself.
    return routes.paths.empty() && routes.given.empty() ? routes.installed : router;
}

void AssetLoaderAdaptor::SetAssetLoader(std::shared_ptr<IAssetLoader> loader) {
    auto& routes = TheRoutes();
    std::lock_guard lock(routes.mutex);
    routes.installed = std::move(loader);
}

int AssetLoaderAdaptor::AddPathLoader(std::function<bool(const std::string& path)> owns,
                                      std::shared_ptr<IAssetLoader> loader) {
    auto& routes = TheRoutes();
    std::lock_guard lock(routes.mutex);
    const int id = routes.nextId++;
    routes.paths.push_back({id, std::move(owns), std::move(loader)});
    return id;
}

void AssetLoaderAdaptor::RemovePathLoader(int id) {
    auto& routes = TheRoutes();
    std::lock_guard lock(routes.mutex);
    std::erase_if(routes.paths, [id](const PathLoader& p) { return p.id == id; });
}

} // namespace ElvoraEngine
