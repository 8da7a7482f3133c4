// engine/culling/QuadTreeNode.h
//
// IQuadTreeItem and QuadTreeNode<T> — the loose quadtree the worker culls. A node made with center c and size s
// has the box c ± s and stands for the cell c ± s/2, so its box reaches half a cell past the cell on every side.
// An item goes down into a new child only when it fits that child's cell, into an existing child when it fits
// the child's (twice as large) box; nodes whose half-size on x is below 32 are leaves. Children are made on
// demand and never removed while the tree lives; an item stays in the node that took it until it is removed.
// The frustum pass tests one box per node: a node outside the frustum hides its whole subtree.
// Threads: every operation but the shadow pass (Trigger with planes) runs on the worker.
#pragma once
#include <algorithm>
#include <array>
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

template <class T> using TriggerHandle = std::function<void(T* item)>;

template <class T> class QuadTreeNode {
public:
    static constexpr float kLeafHalfSize = 32;

    QuadTreeNode(Platform::Vector3 center, Platform::Vector3 size)
        : m_Bounds{center, size}, m_HalfSize{size.x / 2, size.y, size.z / 2}, m_Center(center), m_Extents(size) {}

    QuadTreeNode* Insert(T* item) {
        if (std::find(m_ItemList.begin(), m_ItemList.end(), item) != m_ItemList.end())
            return this;
        if (m_HalfSize.x >= kLeafHalfSize)
            if (QuadTreeNode* child = GetContainerNode(item))
                return child->Insert(item);
        m_ItemList.push_back(item);
        item->m_QuadTreeNode = this;
        item->OnAwake();
        return this;
    }

    // Removes the item from the node that holds it.
    void Remove(T* item) {
        auto* node = static_cast<QuadTreeNode*>(item->m_QuadTreeNode);
        if (!node)
            node = this;
        std::erase(node->m_ItemList, item);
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
    }

    void HideNode() {
        m_IsVisible = false;
        T* const* items = m_ItemList.data();
        const std::size_t count = m_ItemList.size();
        for (std::size_t i = 0; i < count; ++i) {
            PrefetchAhead(items, i, count);
            items[i]->SetVisible(false);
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
        for (auto& child : m_ChildNodes)
            if (child)
                child->Trigger(frustum);
        T* const* items = m_ItemList.data();
        const std::size_t count = m_ItemList.size();
        for (std::size_t i = 0; i < count; ++i) {
            PrefetchAhead(items, i, count);
            T* item = items[i];
            item->SetVisible(
                FrustumDetector::IntersectAABBFrustum(frustum, item->m_Bounds.center, item->m_Bounds.extents));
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
};

} // namespace ElvoraEngine
