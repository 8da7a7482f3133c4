// The inline elements of the rich text: the root that holds them, their pooled scene objects, adding, refreshing,
// sorting and clearing them as the markup's tag markers come and go, and the quads they reserve in the mesh.
#include "client/ui/richtext/CHyperText.h"

#include <algorithm>

#include "platform/engine/LayerMask.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

// A live root counts as current when its children equal the pooled objects plus the live items. On
// a mismatch, a root this widget has not yet initialised is emptied and adopted, while one already
// initialised is left as it stands. A dead root is replaced by a new one.
void CHyperText::TryInitRoot() {
    if (Platform::IsAlive(m_Root) &&
        static_cast<std::size_t>(m_Root->GetTransform()->ChildCount()) == m_RootGoPool.size() + m_HyperItems.size())
        return;
    if (!Platform::IsAlive(m_Root)) {
        m_Root = Platform::SceneObject::Create<Platform::RectTransform>(kRootName);
        m_Root->SetLayer(std::max(0, uiLayer()));
        m_Root->GetTransform()->SetParent(GetTransform(), false);
    } else {
        if (m_RootInited)
            return;
        auto transform = m_Root->GetTransform();
        for (int i = 0; i < transform->ChildCount(); ++i)
            Platform::Object::Destroy(transform->GetChild(i)->GetSceneObject());
    }
    m_RootInited = true;
    // These containers refer to objects under the previous root or to the children just destroyed,
    // so they are dropped together. The remove callback is not called for items lost this way.
    m_HyperItems.clear();
    m_HyperItemsList.clear();
    m_RootGoPool.clear();
}

// Reuses the oldest living pooled object and drops dead ones on the way. If none is left, the new
// object is parented to m_Root, so TryInitRoot must have provided a root first.
std::shared_ptr<Platform::SceneObject> CHyperText::GetRootGo(const std::string& id) {
    std::string name = std::string(kElementRootPrefix) + id;
    while (!m_RootGoPool.empty()) {
        auto pooled = m_RootGoPool.front();
        m_RootGoPool.pop_front();
        if (!Platform::IsAlive(pooled))
            continue;
        // No parenting is needed here: a pooled object stays a child of the root, which is also
        // why TryInitRoot counts the pool among the children.
        pooled->SetActive(true);
        pooled->SetName(name);
        return pooled;
    }
    auto root = Platform::SceneObject::Create<Platform::RectTransform>(name);
    root->SetHideFlags(Platform::HideFlags::DontSave);
    root->SetLayer(std::max(0, uiLayer()));
    root->GetTransform()->SetParent(m_Root->GetTransform(), false);
    return root;
}

// Null is ignored, and so is an object already in the pool: a second entry would let GetRootGo
// hand the same object to two items.
void CHyperText::ReturnRootGo(const std::shared_ptr<Platform::SceneObject>& rootGo) {
    if (!rootGo || std::find(m_RootGoPool.begin(), m_RootGoPool.end(), rootGo) != m_RootGoPool.end())
        return;
    rootGo->SetActive(false);
    m_RootGoPool.push_back(rootGo);
}

// Only an item that has its user object and whose custom id appears again in the new markers
// survives a new parse. The others are reported and their roots pooled.
void CHyperText::ClearHyperItems(const std::vector<CHyperTextTagMarker>& tagMarkers) {
    std::vector<std::string> keep, remove;
    for (const auto& marker : tagMarkers)
        if (const auto* customId = marker.paramDic.Find("customid"))
            keep.push_back(kCustomIdPrefix + *customId);
    // The ids are collected first because erasing from the map inside this loop would invalidate
    // its iterator.
    for (const auto& [id, item] : m_HyperItems)
        if (!(item->userGo && std::find(keep.begin(), keep.end(), id) != keep.end()))
            remove.push_back(id);
    for (const auto& id : remove) {
        auto item = m_HyperItems[id];
        // The item leaves the map before the callback runs, so a lookup from there no longer finds
        // it. The local pointer keeps it alive until its root is returned.
        m_HyperItems.erase(id);
        if (m_OnRemoveHyperItem)
            m_OnRemoveHyperItem(item->id, item->tagMarker, item->userGo);
        ReturnRootGo(item->rootGo);
    }
    // The survivors are dropped from the list too; RefreshHyperItems appends them again when their
    // markers are processed.
    m_HyperItemsList.clear();
}

// The callback runs while the map is being walked, so it must not add or remove items.
void CHyperText::ClearHyperItems() {
    for (const auto& [id, item] : m_HyperItems) {
        if (m_OnRemoveHyperItem)
            m_OnRemoveHyperItem(item->id, item->tagMarker, item->userGo);
        ReturnRootGo(item->rootGo);
    }
    m_HyperItems.clear();
    m_HyperItemsList.clear();
}

void CHyperText::Clear() {
    ClearHyperItems();
    ++m_Version; // an addition still pending now fails its version test and leaves its object to the game
}

std::shared_ptr<CHyperText::HyperItem> CHyperText::GetHyperItem(const std::string& id) const {
    auto it = m_HyperItems.find(id);
    return it == m_HyperItems.end() ? nullptr : it->second;
}

namespace {
// Without a readable sort parameter the marker's index is the key, so sort=0.5 places an item
// between the markers 0 and 1.
float SortOf(const CHyperTextTagMarker& marker, std::size_t index) {
    return HyperTextAttributes::ParseFloat("sort", marker.paramDic).value_or(static_cast<float>(index));
}
// A NaN sorts lowest.
bool Less(float a, float b) {
    // With a plain < a NaN would be equivalent to every number, which breaks the strict weak
    // ordering that std::sort requires.
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}
} // namespace

// The item is registered before its user object exists, so code that walks the items has to expect
// an empty userGo.
std::shared_ptr<CHyperText::HyperItem> CHyperText::AddHyperItems(std::size_t index, const std::string& id,
                                                                 const CHyperTextTagMarker& tagMarker) {
    auto item = std::make_shared<HyperItem>();
    item->id = id;
    item->sort = SortOf(tagMarker, index);
    item->tagMarker = tagMarker;
    item->rootGo = GetRootGo(id);
    m_HyperItems[id] = item;
    m_HyperItemsList.push_back(item);
    return item;
}

// The kept item takes the new marker because its charIndex may have moved with the text, and it
// goes back into the list that ClearHyperItems emptied.
void CHyperText::RefreshHyperItems(const std::shared_ptr<HyperItem>& item, std::size_t index, const std::string& id,
                                   const CHyperTextTagMarker& tagMarker, std::int32_t version) {
    item->tagMarker = tagMarker;
    item->sort = SortOf(tagMarker, index);
    m_HyperItemsList.push_back(item);
    if (m_OnRefreshHyperItem)
        m_OnRefreshHyperItem(id, tagMarker, version, item->userGo);
}

// The marker is taken by value so that the coroutine owns it across the suspension, where a
// reference could outlive the caller's marker.
Platform::Task<> CHyperText::ProcessTagMarker(std::size_t index, CHyperTextTagMarker tagMarker, std::int32_t version) {
    std::string id;
    if (const auto* customId = tagMarker.paramDic.Find("customid")) {
        id = kCustomIdPrefix + *customId;
        if (auto existing = GetHyperItem(id)) {
            RefreshHyperItems(existing, index, id, tagMarker, version);
            co_return;
        }
    } else {
        id = std::to_string(index);
    }
    auto item = AddHyperItems(index, id, tagMarker);
    // Only a weak reference is held while waiting, so a pending addition does not keep the widget
    // alive.
    std::weak_ptr<Object> self = shared_from_this();
    auto userGo = co_await m_OnAddHyperItem(id, tagMarker, version);
    // Hand-off: the add callback's task completes on the main thread (the engine resumes it there).
    auto alive = self.lock(); // keeps the widget for the rest of this step
    // The widget is tested first, so m_Version is read only while the widget still exists.
    if (!Platform::IsAlive(alive) || version != m_Version)
        co_return; // a newer parse (or Clear) or a destroyed widget: the object is the game's
    if (userGo) {
        userGo->GetTransform()->SetParent(item->rootGo->GetTransform(), false);
        item->userGo = userGo;
    }
    // ProcessHyperItem uses the width of the user object for its placement, so the mesh pass must
    // run again now that the object is attached.
    SetMeshDirty();
}

// Sibling order follows the sorted list. std::sort is not stable, so items with equal keys may end
// up in either order.
void CHyperText::SortHyperItems() {
    if (m_HyperItemsList.size() < 2)
        return;
    if (m_DescendingSort)
        std::sort(m_HyperItemsList.begin(), m_HyperItemsList.end(),
                  [](const auto& x, const auto& y) { return Less(y->sort, x->sort); });
    else
        std::sort(m_HyperItemsList.begin(), m_HyperItemsList.end(),
                  [](const auto& x, const auto& y) { return Less(x->sort, y->sort); });
    for (std::size_t i = 0; i < m_HyperItemsList.size(); ++i)
        if (Platform::IsAlive(m_HyperItemsList[i]->rootGo))
            m_HyperItemsList[i]->rootGo->GetTransform()->SetSiblingIndex(static_cast<int>(i));
}

void CHyperText::SetDescendingSort(bool value) {
    m_DescendingSort = value;
    SortHyperItems();
}

// Gives the shift from pivot-relative to centre-relative coordinates. A 200 by 100 rectangle with
// pivot (0, 1) yields (-100, 50), and a centred pivot yields zero.
Platform::Vector2 CHyperText::GetRootOffset() const {
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    if (!rect)
        return {};
    auto pivot = rect->GetPivot();
    auto size = rect->GetSize();
    return {(pivot.x - 0.5f) * size.x, (pivot.y - 0.5f) * size.y};
}

// Places each item's root at its placeholder quad. It has to read the vertices before
// ProcessHyperItemMesh sets them to zero.
void CHyperText::ProcessHyperItem(Platform::VertexHelper& vh, Platform::Vector2 rootOffset, float m) {
    if (m_LineInfos.empty() || m_HyperItems.empty())
        return;
    for (const auto& [id, item] : m_HyperItems) {
        auto q = GetVertBaseIndexByCharacterIndex(item->tagMarker.charIndex);
        // A quad owns four consecutive vertices, so quad 2 uses 8 to 11 and needs at least 12 in
        // the mesh. A negative index turns into a huge unsigned value and is rejected as well.
        if (!q || static_cast<std::size_t>(*q) >= m_VertInfos.size() || 4 * *q + 3 >= vh.CurrentVertCount())
            continue; // the placeholder was not laid out
        auto lineIdx = m_VertInfos[static_cast<std::size_t>(*q)].lineIdx;
        if (lineIdx < 0 || static_cast<std::size_t>(lineIdx) >= m_LineInfos.size())
            continue;
        const auto& line = m_LineInfos[static_cast<std::size_t>(lineIdx)].info;
        Platform::UIVertex vertex;
        vh.PopulateUIVertex(vertex, 4 * *q + 3);
        const float p = PixelsPerUnit();
        const float ox = ParseFloat("offsetx", item->tagMarker.paramDic).value_or(0);
        const float oy = ParseFloat("offsety", item->tagMarker.paramDic).value_or(0);
        float x = rootOffset.x + vertex.position.x + ox;
        if (Platform::IsAlive(item->userGo)) {
            // A user object without a rectangle cannot be placed (the engine's invalid cast).
            auto userRect = std::dynamic_pointer_cast<Platform::RectTransform>(item->userGo->GetTransform());
            if (!userRect)
                throw std::bad_cast();
            // Half the scaled width moves the position from the quad's vertex to the middle of the
            // object: width 30 at m = 0.5 adds 7.5.
            x += userRect->GetRect().width * 0.5f * m;
        }
        const float height = static_cast<float>(line.height);
        // This is the vertical centre of the line in local units. With topY 100, height 20 and p =
        // 2, the bottom is at 40 and half the height adds 5, giving 45 before the offsets.
        const float y = rootOffset.y + (line.topY - height) / p + oy + height / p * 0.5f;
        auto transform = item->rootGo->GetTransform();
        transform->SetLocalPosition({x, y, 0});
        transform->SetLocalScale({m, m, 1});
    }
}

// Collapses the placeholder quads to a point so that they draw nothing, while the text keeps the
// space laid out for them. It goes by the markers rather than the items, so quads whose user
// object is still pending are covered too.
void CHyperText::ProcessHyperItemMesh(Platform::VertexHelper& vh) {
    if (!m_HyperTagResult)
        return;
    for (const auto& marker : *m_HyperTagResult) {
        auto q = GetVertBaseIndexByCharacterIndex(marker.charIndex);
        if (!q)
            continue;
        // The second bound guards against a mesh that ends before the quad does.
        for (int k = 4 * *q; k < 4 * *q + 4 && k < vh.CurrentVertCount(); ++k) {
            Platform::UIVertex v;
            vh.PopulateUIVertex(v, k);
            v.position = {0, 0, 0};
            vh.SetUIVertex(v, k);
        }
    }
}

} // namespace Vorex::Client::UI
