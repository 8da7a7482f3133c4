// foliage/entities/QuadTreeNode.h
//
// QuadTreeNode<T> — a loose quadtree over the horizontal plane. A node's box (m_Bounds) is centred on it with twice
// its nominal size; its four children (slot 0 = (-x, -z), 1 = (-x, +z), 2 = (+x, -z), 3 = (+x, +z)) halve the
// nominal x and z, keep y, and sit one unit higher. An item goes to the first child that holds both corners of its
// box (an existing child by its loose box, a new child only by its nominal box), else stays; nodes of nominal x
// size below 64 take no children. The camera pass hides a subtree whose box is outside the frustum without
// testing its children; the per-update steps skip a node whose item lock is busy for that update.
// Requires of T: bounds, m_Center, m_Extents, IsShow(), SetVisible, UpdateImpl, OnAwake, SetDirty, Recycle.
// Threads: every change and walk of a node's item list holds its item lock (the shadow pass too); child slots are
// written once, under the node's child lock, and read atomically, so a walk may run while another thread inserts.
// Clear must not run beside any walk (the entity system holds its tree lock for it).
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foliage/runtime/FrustumDetector.h"
#include "platform/engine/Math.h"

namespace Foliage {

template <class T> using TriggerHandle = std::function<void(T* pNode)>;

template <class T> class QuadTreeNode {
public:
    static constexpr float kMinSplitHalfSize = 32;

    QuadTreeNode(Platform::Vector3 center, Platform::Vector3 size)
        : m_Bounds{center, size}, m_HalfSize{size.x / 2, size.y, size.z / 2}, m_Center(center), m_Extents(size) {}
    ~QuadTreeNode() { DropChildren(); }
    QuadTreeNode(const QuadTreeNode&) = delete;
    QuadTreeNode& operator=(const QuadTreeNode&) = delete;

    QuadTreeNode* Insert(T* _item) {
        {
            std::lock_guard lock(m_ItemLock);
            if (std::find(m_ItemList.begin(), m_ItemList.end(), _item) != m_ItemList.end())
                return this;
        }
        if (m_HalfSize.x >= kMinSplitHalfSize)
            if (QuadTreeNode* child = FindChild(*_item))
                return child->Insert(_item);
        std::lock_guard lock(m_ItemLock);
        m_ItemList.push_back(_item);
        m_count.fetch_add(1, std::memory_order_release);
        _item->OnAwake();
        return this;
    }

    // The item leaves the list under the lock and is recycled after it: out of the list no walk reaches it, and
    // its recycling (which takes its template's lock) never nests inside an item lock.
    void Remove(T* _item) {
        {
            std::lock_guard lock(m_ItemLock);
            auto it = std::find(m_ItemList.begin(), m_ItemList.end(), _item);
            if (it == m_ItemList.end())
                return;
            m_ItemList.erase(it);
            m_count.fetch_sub(1, std::memory_order_release);
        }
        _item->Recycle();
    }

    void Clear() {
        for (auto& slot : m_ChildNodes)
            if (QuadTreeNode* child = slot.load(std::memory_order_acquire))
                child->Clear();
        DropChildren();
        std::vector<T*> items;
        {
            std::lock_guard lock(m_ItemLock);
            items.swap(m_ItemList);
            m_count.store(0, std::memory_order_release);
        }
        for (T* item : items)
            item->Recycle();
    }

    // Camera visibility pass, with the camera's planes. A child node wholly inside the frustum shows its items
    // without testing them (they lie inside its loose box); a node hidden already has every item hidden (items
    // enter hidden, and only this pass shows them), so hiding it again is skipped.
    void Trigger(const FrustumDetector::Planes& camera) {
        const Containment where = Classify(camera, m_Center, m_Extents);
        if (where == Containment::Outside) {
            Hide();
            return;
        }
        m_IsVisible = true;
        const bool wholly = where == Containment::Inside;
        ForChildren([&](QuadTreeNode& child) { child.Trigger(camera); });
        if (m_count.load(std::memory_order_acquire) == 0)
            return;
        std::lock_guard lock(m_ItemLock);
        if (wholly && m_IsChild)
            for (T* item : m_ItemList)
                item->SetVisible(true);
        else
            for (T* item : m_ItemList)
                item->SetVisible(FrustumDetector::IntersectAABBFrustum(camera, item->m_Center, item->m_Extents));
    }

    // Shadow pass over an arbitrary plane set.
    void Trigger(const FrustumDetector::Planes& planes, const TriggerHandle<T>& handle) {
        if (!FrustumDetector::IntersectAABBFrustum(planes, m_Bounds.center, m_Bounds.extents))
            return;
        ForChildren([&](QuadTreeNode& child) { child.Trigger(planes, handle); });
        std::lock_guard lock(m_ItemLock);
        for (T* item : m_ItemList)
            if (FrustumDetector::IntersectAABBFrustum(planes, item->bounds.center, item->bounds.extents))
                handle(item);
    }

    void UpdateVisibleImpl(Platform::Vector3 cameraPos, float deltaTime) {
        if (!m_IsVisible)
            return;
        ForChildren([&](QuadTreeNode& child) { child.UpdateVisibleImpl(cameraPos, deltaTime); });
        TryEachItem([&](T* item) {
            if (item->IsShow())
                item->UpdateImpl(cameraPos, cameraPos, deltaTime, false);
        });
    }

    void UpdateImplAll(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) {
        ForChildren([&](QuadTreeNode& child) { child.UpdateImplAll(cameraPos, computePos, deltaTime); });
        TryEachItem([&](T* item) { item->UpdateImpl(cameraPos, computePos, deltaTime, false); });
    }

    void SetEntityDirty() {
        ForChildren([](QuadTreeNode& child) { child.SetEntityDirty(); });
        std::lock_guard lock(m_ItemLock);
        for (T* item : m_ItemList)
            item->SetDirty();
    }

    QuadTreeNode* Child(int slot) const { return m_ChildNodes[slot].load(std::memory_order_acquire); }
    std::size_t ItemCount() const {
        std::lock_guard lock(m_ItemLock);
        return m_ItemList.size();
    }
    // Calls `f` on every item held by this node (not its children), under the item lock.
    template <class F> void ForEachItem(F&& f) const {
        std::lock_guard lock(m_ItemLock);
        for (T* item : m_ItemList)
            f(item);
    }
    // The node's item lock, for paths that reach an item from outside the tree (the asset arrival).
    std::mutex& ItemLock() const { return m_ItemLock; }

    Platform::Bounds m_Bounds;
    Platform::Vector3 m_HalfSize;
    Platform::Vector3 m_Center;
    Platform::Vector3 m_Extents;
    bool m_IsRootNode = false;
    bool m_IsVisible = false;

private:
    enum class Containment { Outside, Crossing, Inside };
    // The box against the planes (normals inward; a box touching a plane counts as crossing it, as the frustum
    // detector's test keeps it).
    static Containment Classify(const FrustumDetector::Planes& planes, Platform::Vector3 c, Platform::Vector3 e) {
        Containment result = Containment::Inside;
        for (const Platform::Plane& plane : planes) {
            const Platform::Vector3 n = plane.normal;
            const float d = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance;
            const float r = e.x * std::fabs(n.x) + e.y * std::fabs(n.y) + e.z * std::fabs(n.z);
            if (d + r < 0)
                return Containment::Outside;
            if (d - r <= 0)
                result = Containment::Crossing;
        }
        return result;
    }

    static bool Holds(const Platform::Bounds& box, const Platform::Bounds& item) {
        return box.Contains(item.Min()) && box.Contains(item.Max());
    }

    QuadTreeNode* FindChild(const T& item) {
        static constexpr float kSign[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int slot = 0; slot < 4; ++slot) {
            if (QuadTreeNode* child = Child(slot)) {
                if (Holds(child->m_Bounds, item.bounds))
                    return child;
                continue;
            }
            const Platform::Vector3 center{m_Center.x + kSign[slot][0] * m_HalfSize.x / 2, m_Center.y + 1,
                                           m_Center.z + kSign[slot][1] * m_HalfSize.z / 2};
            if (!Holds(Platform::Bounds{center, m_HalfSize * 0.5f}, item.bounds))
                continue;
            std::lock_guard lock(m_ChildLock);
            if (QuadTreeNode* raced = Child(slot)) // made meanwhile by the other thread
                return raced;
            auto* child = new QuadTreeNode(center, m_HalfSize);
            child->m_IsChild = true;
            m_ChildNodes[slot].store(child, std::memory_order_release);
            return child;
        }
        return nullptr;
    }

    // `f` on every item unless the item lock is busy (then the node is skipped this time) or the node is empty.
    template <class F> void TryEachItem(F&& f) {
        if (m_count.load(std::memory_order_acquire) == 0)
            return;
        std::unique_lock lock(m_ItemLock, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        for (T* item : m_ItemList)
            f(item);
    }

    template <class F> void ForChildren(F&& f) {
        for (auto& slot : m_ChildNodes)
            if (QuadTreeNode* child = slot.load(std::memory_order_acquire))
                f(*child);
    }

    void Hide() {
        if (!m_IsVisible)
            return;
        m_IsVisible = false;
        if (m_count.load(std::memory_order_acquire) != 0) {
            std::lock_guard lock(m_ItemLock);
            for (T* item : m_ItemList)
                item->SetVisible(false);
        }
        ForChildren([](QuadTreeNode& child) { child.Hide(); });
    }

    void DropChildren() {
        for (auto& slot : m_ChildNodes)
            delete slot.exchange(nullptr, std::memory_order_acq_rel);
    }

    mutable std::mutex m_ItemLock;
    std::mutex m_ChildLock;
    std::vector<T*> m_ItemList;
    std::atomic<std::size_t> m_count{0}; // m_ItemList's size, read without the lock to skip empty nodes
    bool m_IsChild = false;              // made by a parent: every item lies inside the loose box
    std::array<std::atomic<QuadTreeNode*>, 4> m_ChildNodes{};
};

} // namespace Foliage
