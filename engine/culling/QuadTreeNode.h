// engine/culling/QuadTreeNode.h
//
// IQuadTreeItem and QuadTreeNode<T> — the loose quadtree the worker culls. A node made with center c and size s
// has the box c ± s and stands for the cell c ± s/2, so its box reaches half a cell past the cell on every side.
// An item goes down into a new child only when it fits that child's cell, into an existing child when it fits
// the child's (twice as large) box; nodes whose half-size on x is below 32 are leaves. Children are made on
// demand and never removed while the tree lives; an item stays in the node that took it until it is removed.
// The frustum pass tests one box per node: a node outside the frustum hides its whole subtree. An item type that
// declares kTreeOwnsCullingVisibility promises that its box stays as inserted, that its culling flag
// (CullingVisible) changes only through the tree's SetVisible calls while it is in the tree, and that SetVisible
// with the flag it has does nothing. For such items each node keeps the boxes and flags beside its list, so the
// walk reads contiguous memory and calls an item only when its flag changes, and a node that is still hidden,
// with no item inserted below it since, skips the hiding walk.
// Threads: every operation but the shadow pass (Trigger with planes) runs on the worker.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/culling/Frustum.h"

namespace ElvoraEngine {

class IQuadTreeItem {
public:
    virtual ~IQuadTreeItem() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void OnAwake() {}
    virtual void OnClear() {}
    virtual void SetDirty() {}
    virtual void Recycle() {}
    virtual void UpdateImpl(Platform::Vector3 /*cameraPos*/, Platform::Vector3 /*computePos*/, float /*deltaTime*/,
                            bool /*bForce*/) {}

    // The item's world box.
    Platform::Bounds m_Bounds;
    // The node that holds the item, or null (written by the tree).
    void* m_QuadTreeNode = nullptr;
};

// Whether the tree keeps the boxes and culling flags of T beside its lists (asked where the item type is complete).
template <class T> constexpr bool kTreeMirrored = requires {
    T::kTreeOwnsCullingVisibility;
};

template <class T> using TriggerHandle = std::function<void(T* item)>;

template <class T> class QuadTreeNode {
public:
    static constexpr float kLeafHalfSize = 32;

    QuadTreeNode(Platform::Vector3 center, Platform::Vector3 size)
        : m_Bounds{center, size}, m_HalfSize{size.x / 2, size.y, size.z / 2}, m_Center(center), m_Extents(size) {}

    QuadTreeNode* Insert(T* item) {
        if (std::find(m_ItemList.begin(), m_ItemList.end(), item) != m_ItemList.end())
            return this;
        m_InsertedSinceHide = true;
        if (m_HalfSize.x >= kLeafHalfSize)
            if (QuadTreeNode* child = GetContainerNode(item))
                return child->Insert(item);
        m_ItemList.push_back(item);
        item->m_QuadTreeNode = this;
        item->OnAwake();
        if constexpr (kTreeMirrored<T>) {
            m_ItemBounds.push_back(item->m_Bounds);
            m_ItemShown.push_back(item->CullingVisible());
        }
        return this;
    }

    // Removes the item from the node that holds it.
    void Remove(T* item) {
        auto* node = static_cast<QuadTreeNode*>(item->m_QuadTreeNode);
        if (!node)
            node = this;
        auto& list = node->m_ItemList;
        if (auto at = std::find(list.begin(), list.end(), item); at != list.end()) {
            if constexpr (kTreeMirrored<T>) {
                const auto index = at - list.begin();
                node->m_ItemBounds.erase(node->m_ItemBounds.begin() + index);
                node->m_ItemShown.erase(node->m_ItemShown.begin() + index);
            }
            list.erase(at);
        }
        item->m_QuadTreeNode = nullptr;
        item->Recycle();
    }

    void Clear() {
        for (auto& child : m_ChildNodes)
            if (child)
                child->Clear();
        m_ChildNodes = {};
        m_cleared = true;
        for (T* item : m_ItemList) {
            item->m_QuadTreeNode = nullptr;
            item->Recycle();
        }
        m_ItemList.clear();
        m_ItemBounds.clear();
        m_ItemShown.clear();
    }

    void HideNode() {
        if constexpr (kTreeMirrored<T>)
            if (!m_IsVisible && !m_InsertedSinceHide)
                return; // every item below was hidden by the last walk and none came since
        m_IsVisible = false;
        m_InsertedSinceHide = false;
        T* const* items = m_ItemList.data();
        const std::size_t count = m_ItemList.size();
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (kTreeMirrored<T>) {
                if (m_ItemShown[i]) {
                    m_ItemShown[i] = 0;
                    items[i]->SetVisible(false);
                }
            } else {
                PrefetchAhead(items, i, count);
                items[i]->SetVisible(false);
            }
        }
        for (auto& child : m_ChildNodes)
            if (child)
                child->HideNode();
    }

    void Trigger(const Frustum& frustum) {
        if (!FrustumDetector::IntersectAABBFrustum(frustum, m_Center, m_Extents)) {
            HideNode();
            return;
        }
        m_IsVisible = true;
        m_InsertedSinceHide = false;
        for (auto& child : m_ChildNodes)
            if (child)
                child->Trigger(frustum);
        T* const* items = m_ItemList.data();
        const std::size_t count = m_ItemList.size();
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (kTreeMirrored<T>) {
                const bool shown = Platform::GeometryUtility::TestPlanesAABB(frustum.Planes(), m_ItemBounds[i]);
                if (shown != (m_ItemShown[i] != 0)) {
                    m_ItemShown[i] = shown;
                    items[i]->SetVisible(shown);
                }
            } else {
                PrefetchAhead(items, i, count);
                T* item = items[i];
                item->SetVisible(
                    FrustumDetector::IntersectAABBFrustum(frustum, item->m_Bounds.center, item->m_Bounds.extents));
            }
        }
    }

    void Trigger(const std::array<Platform::Plane, 6>& planes, const TriggerHandle<T>& handle) {
        if (!Platform::GeometryUtility::TestPlanesAABB(planes, m_Bounds))
            return;
        for (auto& child : m_ChildNodes)
            if (child)
                child->Trigger(planes, handle);
        for (T* item : m_ItemList)
            if (Platform::GeometryUtility::TestPlanesAABB(planes, item->m_Bounds))
                handle(item);
    }

    void UpdateVisibleImpl(Platform::Vector3 cameraPos, float deltaTime) {
        if (!m_IsVisible)
            return;
        for (auto& child : m_ChildNodes)
            if (child)
                child->UpdateVisibleImpl(cameraPos, deltaTime);
        for (T* item : m_ItemList)
            if (item->IsVisible())
                item->UpdateImpl(cameraPos, cameraPos, deltaTime, false);
    }

    void UpdateImplAll(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) {
        for (auto& child : m_ChildNodes)
            if (child)
                child->UpdateImplAll(cameraPos, computePos, deltaTime);
        for (T* item : m_ItemList)
            item->UpdateImpl(cameraPos, computePos, deltaTime, false);
    }

    void SetItemDirty() {
        for (auto& child : m_ChildNodes)
            if (child)
                child->SetItemDirty();
        for (T* item : m_ItemList)
            item->SetDirty();
    }

    QuadTreeNode* GetContainerNode(T* item) {
        const Platform::Vector3 h = m_HalfSize, c = m_Center;
        const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int slot = 0; slot < 4; ++slot) {
            const Platform::Vector3 center{c.x + signs[slot][0] * h.x / 2, c.y + 1, c.z + signs[slot][1] * h.z / 2};
            if (QuadTreeNode* node = CreateNode(slot, center, h, item))
                return node;
        }
        return nullptr;
    }

    QuadTreeNode* CreateNode(int slot, Platform::Vector3 center, Platform::Vector3 size, T* item) {
        const Platform::Vector3 lo = item->m_Bounds.Min(), hi = item->m_Bounds.Max();
        auto& child = m_ChildNodes[static_cast<std::size_t>(slot)];
        if (child)
            return child->m_Bounds.Contains(lo) && child->m_Bounds.Contains(hi) ? child.get() : nullptr;
        if (m_cleared)
            return nullptr; // a cleared node takes no more children
        const Platform::Bounds cell{center, size * 0.5f};
        if (!cell.Contains(lo) || !cell.Contains(hi))
            return nullptr;
        child = std::make_unique<QuadTreeNode>(center, size);
        return child.get();
    }

    const QuadTreeNode* Child(int slot) const { return m_ChildNodes[static_cast<std::size_t>(slot)].get(); }

    Platform::Bounds m_Bounds;
    std::vector<T*> m_ItemList;
    std::array<std::unique_ptr<QuadTreeNode>, 4> m_ChildNodes;
    Platform::Vector3 m_HalfSize;
    Platform::Vector3 m_Center;
    Platform::Vector3 m_Extents;
    bool m_IsVisible = false;

private:
    // For mirrored items: each item's box and last culling flag, in the list's order.
    std::vector<Platform::Bounds> m_ItemBounds;
    std::vector<std::uint8_t> m_ItemShown;

    // The items are scattered objects: the passes over a node's list fetch a few ahead (both ends of the object's
    // first 64 bytes, where the box and the visibility flags lie).
    static void PrefetchAhead(T* const* items, std::size_t i, std::size_t count) {
        constexpr std::size_t kAhead = 6;
        if (i + kAhead < count) {
            const char* next = reinterpret_cast<const char*>(items[i + kAhead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 63);
        }
    }

    bool m_cleared = false;
    // An item went into this node or below since the last frustum walk of the subtree.
    bool m_InsertedSinceHide = false;
};

} // namespace ElvoraEngine
