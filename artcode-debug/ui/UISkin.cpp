#include "artcode-debug/ui/UISkin.h"

#include <random>

namespace ArtCode::TATools {

void UISkin::Invalidate() {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::int32_t> range(-1073741824, 1073741822);
    // A new version always differs from the last, so no change goes unseen.
    std::int32_t next = m_version;
    while (next == m_version)
        next = range(generator);
    m_version = next;
}

void SkinnedWindow::SetSkin(std::shared_ptr<UISkin> skin) {
    const bool changed = skin != m_skin || (skin && skin->Version() != m_skinVersion);
    m_skin = std::move(skin);
    if (!changed)
        return;
    m_skinVersion = m_skin ? m_skin->Version() : 0;
    RefreshSkin();
}

void SkinnedWindow::Awake() {
    // The first frame applies the skin.
    m_skinVersion = m_skin ? m_skin->Version() - 1 : -1;
}

void SkinnedWindow::Update() {
    if (m_skin && m_skin->Version() != m_skinVersion) {
        m_skinVersion = m_skin->Version();
        RefreshSkin();
    }
}

} // namespace ArtCode::TATools
