#include "engine/assets/IAssetLoader.h"

namespace ElvoraEngine {

int AssetEvent::Add(AssetDelegate handler) {
    const int id = m_nextId.fetch_add(1, std::memory_order_relaxed);
    std::shared_ptr<const List> current = m_list.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        next->push_back({id, handler});
        if (m_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
            return id;
    }
}

void AssetEvent::Remove(int id) {
    std::shared_ptr<const List> current = m_list.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        std::erase_if(*next, [id](const Handler& h) { return h.id == id; });
        if (next->size() == current->size())
            return;
        if (m_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
            return;
    }
}

void AssetEvent::Raise(const std::string& assetPath) const {
    const std::shared_ptr<const List> list = m_list.load();
    for (const Handler& handler : *list)
        handler.fn(assetPath);
}

bool AssetEvent::HasHandlers() const { return !m_list.load()->empty(); }

namespace {
std::shared_ptr<IAssetLoader>& Slot() {
    static std::shared_ptr<IAssetLoader> slot; // none until the host installs one

    return slot;
}
} // namespace

std::shared_ptr<IAssetLoader> AssetLoaderAdaptor::AssetLoader() { return Slot(); }
void AssetLoaderAdaptor::SetAssetLoader(std::shared_ptr<IAssetLoader> loader) { Slot() = std::move(loader); }

} // namespace ElvoraEngine
