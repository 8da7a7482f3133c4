#include "engine/assets/IAssetLoader.h"

namespace ElvoraEngine {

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
    for (const Handler& handler : list->handlers)
        handler.fn(assetPath);
}

bool AssetEvent::HasHandlers() const {
    return !m_list.load(std::memory_order_acquire)->handlers.empty();
}

namespace {
std::shared_ptr<IAssetLoader>& Slot() {
    static std::shared_ptr<IAssetLoader> slot; // none until the host installs one

    return slot;
}
} // namespace

std::shared_ptr<IAssetLoader> AssetLoaderAdaptor::AssetLoader() {
    return Slot();
}
void AssetLoaderAdaptor::SetAssetLoader(std::shared_ptr<IAssetLoader> loader) {
    Slot() = std::move(loader);
}

} // namespace ElvoraEngine
