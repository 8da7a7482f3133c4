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
// with no item inserted below it since, skips the hiding walk. Each node keeps the box around its items: their
// boxes are tested only against the planes that box is not wholly inside of (by a margin above rounding), and
// with none such they are shown untested, or not even walked when the last walk did so and no item came since.
// A node holding many mirrored items also keeps them bucketed by box center into a grid of cells on x and z, each
// cell with the box around its items, made again at the first walk after an insert or a removal: a cell wholly
// outside hides its items untested, a cell wholly inside shows them, only cut cells test their items, and a cell
// whose answer is the one it had is not walked. Whatever the cells, an item's SetVisible calls come in the order of
// the node's list, as the plain walk makes them.
// Threads: every operation but the shadow pass (Trigger with planes) runs on the worker.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/culling/FloatLanes.h"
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
        // The item names the node whose list holds it (set on the push below, cleared on removal and clear), so the
        // list needs no search: a bulk placement stays linear.
        if (item->m_QuadTreeNode == this)
            return this;
        m_InsertedSinceHide = true;
        if (m_HalfSize.x >= kLeafHalfSize)
            if (QuadTreeNode* child = GetContainerNode(item))
                return child->Insert(item);
        m_ItemList.push_back(item);
        item->m_QuadTreeNode = this;
        item->OnAwake();
        if constexpr (kTreeMirrored<T>) {
            const Platform::Bounds& b = item->m_Bounds;
            const float lanes[6] = {b.center.x, b.center.y, b.center.z, b.extents.x, b.extents.y, b.extents.z};
            for (std::size_t k = 0; k < 6; ++k)
                m_ItemBox[k].push_back(lanes[k]);
            m_ItemShown.push_back(item->CullingVisible());
            const Platform::Vector3 lo = item->m_Bounds.Min(), hi = item->m_Bounds.Max();
            m_ItemsMin = {std::min(m_ItemsMin.x, lo.x), std::min(m_ItemsMin.y, lo.y), std::min(m_ItemsMin.z, lo.z)};
            m_ItemsMax = {std::max(m_ItemsMax.x, hi.x), std::max(m_ItemsMax.y, hi.y), std::max(m_ItemsMax.z, hi.z)};
            m_AllShown = false;
            if (m_Cells)
                m_Cells->valid = false;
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
                for (auto& lane : node->m_ItemBox)
                    lane.erase(lane.begin() + index);
                node->m_ItemShown.erase(node->m_ItemShown.begin() + index);
                if (node->m_Cells)
                    node->m_Cells->valid = false;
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
        for (auto& lane : m_ItemBox)
            lane.clear();
        m_ItemShown.clear();
        m_Cells.reset();
        m_ItemsMin = {kFar, kFar, kFar};
        m_ItemsMax = {-kFar, -kFar, -kFar};
        m_AllShown = false;
    }

    void HideNode() {
        if constexpr (kTreeMirrored<T>)
            if (!m_IsVisible && !m_InsertedSinceHide)
                return; // every item below was hidden by the last walk and none came since
        m_IsVisible = false;
        m_InsertedSinceHide = false;
        m_AllShown = false;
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
        if constexpr (kTreeMirrored<T>)
            if (m_Cells && m_Cells->valid)
                m_Cells->SetAll(CellState::kOut);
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
        if constexpr (kTreeMirrored<T>) {
            if (count == 0)
                return;
            const std::uint32_t cutting = PlanesCuttingItems(frustum.Planes());
            if (cutting == 0) {
                if (!m_AllShown)
                    for (std::size_t i = 0; i < count; ++i)
                        if (!m_ItemShown[i]) {
                            m_ItemShown[i] = 1;
                            items[i]->SetVisible(true);
                        }
                if (m_Cells && m_Cells->valid)
                    m_Cells->SetAll(CellState::kIn);
                m_AllShown = true;
                return;
            }
            m_AllShown = false;
            if (count >= kCellIndexMin) {
                TriggerCells(frustum.Planes(), cutting);
                return;
            }
            const float* lanes[6];
            for (std::size_t k = 0; k < 6; ++k)
                lanes[k] = m_ItemBox[k].data();
            std::uint8_t* shown = TestBoxes(frustum.Planes(), cutting, lanes, count);
            for (std::size_t i = 0; i < count; ++i)
                if (shown[i] != m_ItemShown[i]) {
                    m_ItemShown[i] = shown[i];
                    items[i]->SetVisible(shown[i] != 0);
                }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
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
    // For mirrored items: each item's box (center x, y, z and extents x, y, z, one array each) and last culling
    // flag, in the list's order.
    std::array<std::vector<float>, 6> m_ItemBox;
    std::vector<std::uint8_t> m_ItemShown;

    // TestPlanesAABB of `count` boxes (center x, y, z and extents x, y, z, one array each) against the planes in
    // `planeMask` (the same sums in the same order, so the same answers), over the arrays without branches; the
    // flags go to a buffer of the thread, reused.
    static std::uint8_t* TestBoxes(const std::array<Platform::Plane, 6>& planes, std::uint32_t planeMask,
                                   const float* const lanes[6], std::size_t count) {
        static thread_local std::vector<std::uint8_t> flags;
        if (flags.size() < count)
            flags.resize(count);
        float nx[6], ny[6], nz[6], ax[6], ay[6], az[6], d[6];
        std::size_t used = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            if (!(planeMask & (1u << k)))
                continue;
            nx[used] = planes[k].normal.x, ny[used] = planes[k].normal.y, nz[used] = planes[k].normal.z;
            ax[used] = std::fabs(nx[used]), ay[used] = std::fabs(ny[used]), az[used] = std::fabs(nz[used]);
            d[used] = planes[k].distance;
            ++used;
        }
        const float *cx = lanes[0], *cy = lanes[1], *cz = lanes[2];
        const float *ex = lanes[3], *ey = lanes[4], *ez = lanes[5];
        std::uint8_t* out = flags.data();
        // Four items at a time in vector lanes (each lane the scalar sums), the rest one by one.
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const FloatLanes x = LoadLanes(cx + i), y = LoadLanes(cy + i), z = LoadLanes(cz + i);
            const FloatLanes w = LoadLanes(ex + i), h = LoadLanes(ey + i), l = LoadLanes(ez + i);
            LaneMasks inside = {-1, -1, -1, -1};
            for (std::size_t k = 0; k < used; ++k) {
                const FloatLanes reach = ax[k] * w + ay[k] * h + az[k] * l;
                const FloatLanes distance = nx[k] * x + ny[k] * y + nz[k] * z + d[k];
                inside &= ~(distance + reach < 0);
            }
            for (std::size_t j = 0; j < 4; ++j)
                out[i + j] = inside[j] != 0;
        }
        for (; i < count; ++i) {
            bool inside = true;
            for (std::size_t k = 0; k < used; ++k) {
                const float reach = ax[k] * ex[i] + ay[k] * ey[i] + az[k] * ez[i];
                const float distance = nx[k] * cx[i] + ny[k] * cy[i] + nz[k] * cz[i] + d[k];
                inside &= !(distance + reach < 0);
            }
            out[i] = inside;
        }
        return out;
    }

    // The planes the box around the items is not inside of by more than the rounding of the box tests (bit k for
    // plane k): every item's box passes TestPlanesAABB's test of the others.
    std::uint32_t PlanesCuttingItems(const std::array<Platform::Plane, 6>& planes) const {
        const Platform::Vector3 c = (m_ItemsMin + m_ItemsMax) * 0.5f, e = (m_ItemsMax - m_ItemsMin) * 0.5f;
        std::uint32_t cutting = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            const Platform::Plane& p = planes[k];
            const Platform::Vector3 n = p.normal;
            const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
            const float size =
                std::fabs(n.x * c.x) + std::fabs(n.y * c.y) + std::fabs(n.z * c.z) + std::fabs(p.distance) + reach;
            if (!(p.GetDistanceToPoint(c) - reach > 1e-4f * (size + 1)))
                cutting |= 1u << k;
        }
        return cutting;
    }

    // The cells of a node with many mirrored items. Each cell holds the items whose box center falls in it (a grid
    // over the x and z span of the items), their boxes copied in cell order with each one's place in the list, the
    // box around them and the answer of the last walk for the whole cell.
    enum class CellState : std::uint8_t { kUnknown, kOut, kIn, kCut };
    struct Cells {
        bool valid = false;
        std::vector<std::uint32_t> start;      // cell c holds places start[c] to start[c + 1]
        std::vector<std::uint32_t> item;       // by place: the item's index in the list
        std::array<std::vector<float>, 6> box; // by place, as m_ItemBox
        std::vector<Platform::Vector3> lo, hi; // by cell
        std::vector<std::uint32_t> used;       // the cells that hold items, in order
        // By place in `used`, padded to a multiple of four: the center x, y, z and extents x, y, z of each one's
        // box, one array each.
        std::array<std::vector<float>, 6> usedBox;
        std::vector<std::uint8_t> shown;    // by place: the item's flag, as m_ItemShown
        std::vector<CellState> state;       // by cell
        std::vector<std::uint64_t> changed; // a bit per item of the list whose flag this walk changed
        std::vector<std::uint32_t> cellOf;  // scratch of the rebuild
        // Every item was just hidden (kOut) or shown (kIn).
        void SetAll(CellState to) {
            std::fill(state.begin(), state.end(), to);
            std::fill(shown.begin(), shown.end(), to == CellState::kIn);
        }
    };
    static constexpr std::size_t kCellIndexMin = 256;

    void BuildCells() {
        if (!m_Cells)
            m_Cells = std::make_unique<Cells>();
        Cells& cells = *m_Cells;
        const std::size_t count = m_ItemList.size();
        const std::size_t grid =
            std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(count) / 32.0)), 2, 32);
        const std::size_t cellCount = grid * grid;
        const float spanX = m_ItemsMax.x - m_ItemsMin.x, spanZ = m_ItemsMax.z - m_ItemsMin.z;
        const float toX = spanX > 0 ? static_cast<float>(grid) / spanX : 0;
        const float toZ = spanZ > 0 ? static_cast<float>(grid) / spanZ : 0;
        const auto slot = [&](float at, float from, float to) {
            const float cell = (at - from) * to;
            return cell <= 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(cell), grid - 1);
        };
        cells.start.assign(cellCount + 1, 0);
        cells.cellOf.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t cell =
                slot(m_ItemBox[2][i], m_ItemsMin.z, toZ) * grid + slot(m_ItemBox[0][i], m_ItemsMin.x, toX);
            cells.cellOf[i] = static_cast<std::uint32_t>(cell);
            ++cells.start[cell + 1];
        }
        for (std::size_t c = 0; c < cellCount; ++c)
            cells.start[c + 1] += cells.start[c];
        cells.item.resize(count);
        for (auto& lane : cells.box)
            lane.resize(count);
        cells.lo.assign(cellCount, {kFar, kFar, kFar});
        cells.hi.assign(cellCount, {-kFar, -kFar, -kFar});
        // Stable within a cell: places follow the list's order.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t cell = cells.cellOf[i];
            const std::uint32_t at = cells.start[cell]++;
            cells.item[at] = static_cast<std::uint32_t>(i);
            for (std::size_t k = 0; k < 6; ++k)
                cells.box[k][at] = m_ItemBox[k][i];
            const Platform::Vector3 c{m_ItemBox[0][i], m_ItemBox[1][i], m_ItemBox[2][i]};
            const Platform::Vector3 e{m_ItemBox[3][i], m_ItemBox[4][i], m_ItemBox[5][i]};
            const Platform::Vector3 lo = c - e, hi = c + e;
            Platform::Vector3& l = cells.lo[cell];
            Platform::Vector3& h = cells.hi[cell];
            l = {std::min(l.x, lo.x), std::min(l.y, lo.y), std::min(l.z, lo.z)};
            h = {std::max(h.x, hi.x), std::max(h.y, hi.y), std::max(h.z, hi.z)};
        }
        // The fill moved each start to the next cell's: shift back.
        for (std::size_t c = cellCount; c > 0; --c)
            cells.start[c] = cells.start[c - 1];
        cells.start[0] = 0;
        cells.shown.resize(count);
        for (std::size_t at = 0; at < count; ++at)
            cells.shown[at] = m_ItemShown[cells.item[at]];
        cells.used.clear();
        for (auto& lane : cells.usedBox)
            lane.clear();
        for (std::size_t c = 0; c < cellCount; ++c) {
            if (cells.start[c] == cells.start[c + 1])
                continue;
            cells.used.push_back(static_cast<std::uint32_t>(c));
            const Platform::Vector3 center = (cells.lo[c] + cells.hi[c]) * 0.5f;
            const Platform::Vector3 extents = (cells.hi[c] - cells.lo[c]) * 0.5f;
            const float values[6] = {center.x, center.y, center.z, extents.x, extents.y, extents.z};
            for (std::size_t k = 0; k < 6; ++k)
                cells.usedBox[k].push_back(values[k]);
        }
        for (auto& lane : cells.usedBox)
            lane.resize((cells.used.size() + 3) / 4 * 4, 0);
        cells.state.assign(cellCount, CellState::kUnknown);
        cells.changed.assign((count + 63) / 64, 0);
        cells.valid = true;
    }

    // The four used cells from `first` against the planes in `planeMask`, a lane each: -1 in `outside` where the
    // cell lies wholly outside one of them by more than the rounding of the box tests (every box within fails
    // TestPlanesAABB), and in `cutting` the planes it is not wholly inside of by that margin.
    static void CellsAgainstPlanes(const std::array<Platform::Plane, 6>& planes, std::uint32_t planeMask,
                                   const Cells& cells, std::size_t first, LaneMasks& outside, LaneMasks& cutting) {
        const FloatLanes x = LoadLanes(cells.usedBox[0].data() + first), y = LoadLanes(cells.usedBox[1].data() + first);
        const FloatLanes z = LoadLanes(cells.usedBox[2].data() + first), w = LoadLanes(cells.usedBox[3].data() + first);
        const FloatLanes h = LoadLanes(cells.usedBox[4].data() + first), l = LoadLanes(cells.usedBox[5].data() + first);
        outside = LaneMasks{0, 0, 0, 0};
        cutting = LaneMasks{0, 0, 0, 0};
        for (std::size_t k = 0; k < 6; ++k) {
            if (!(planeMask & (1u << k)))
                continue;
            const Platform::Vector3 n = planes[k].normal;
            const float d = planes[k].distance;
            const FloatLanes reach = std::fabs(n.x) * w + std::fabs(n.y) * h + std::fabs(n.z) * l;
            const FloatLanes size = AbsLanes(n.x * x) + AbsLanes(n.y * y) + AbsLanes(n.z * z) + std::fabs(d) + reach;
            const FloatLanes margin = 1e-4f * (size + 1), distance = n.x * x + n.y * y + n.z * z + d;
            cutting |= ~(distance - reach > margin) & static_cast<std::int32_t>(1u << k);
            outside |= distance + reach < -margin;
        }
    }

    // The walk of a node with cells, against the planes in `cutting` (those its items' box is not inside of).
    void TriggerCells(const std::array<Platform::Plane, 6>& planes, std::uint32_t cutting) {
        if (!m_Cells || !m_Cells->valid)
            BuildCells();
        Cells& cells = *m_Cells;
        std::size_t firstWord = cells.changed.size(), lastWord = 0;
        const auto flip = [&](std::uint32_t place, std::uint8_t to) {
            const std::uint32_t at = cells.item[place];
            cells.shown[place] = to;
            m_ItemShown[at] = to;
            const std::size_t word = at >> 6;
            cells.changed[word] |= std::uint64_t{1} << (at & 63);
            firstWord = std::min(firstWord, word);
            lastWord = std::max(lastWord, word);
        };
        const std::size_t usedCount = cells.used.size();
        LaneMasks outsideOf{}, cutOf{};
        for (std::size_t u = 0; u < usedCount; ++u) {
            if (u % 4 == 0)
                CellsAgainstPlanes(planes, cutting, cells, u, outsideOf, cutOf);
            const std::uint32_t c = cells.used[u];
            const std::uint32_t begin = cells.start[c], end = cells.start[c + 1];
            const auto cut = static_cast<std::uint32_t>(cutOf[u % 4]);
            const CellState state = outsideOf[u % 4] ? CellState::kOut : cut == 0 ? CellState::kIn : CellState::kCut;
            if (state != CellState::kCut) {
                if (state == cells.state[c])
                    continue; // every item already has this answer
                cells.state[c] = state;
                const std::uint8_t to = state == CellState::kIn;
                for (std::uint32_t j = begin; j < end; ++j)
                    if (cells.shown[j] != to)
                        flip(j, to);
                continue;
            }
            cells.state[c] = state;
            const float* lanes[6];
            for (std::size_t k = 0; k < 6; ++k)
                lanes[k] = cells.box[k].data() + begin;
            const std::uint8_t* shown = TestBoxes(planes, cut, lanes, end - begin);
            if (std::memcmp(shown, cells.shown.data() + begin, end - begin) == 0)
                continue;
            for (std::uint32_t j = begin; j < end; ++j)
                if (shown[j - begin] != cells.shown[j])
                    flip(j, shown[j - begin]);
        }
        // The calls in the list's order.
        T* const* items = m_ItemList.data();
        for (std::size_t word = firstWord; word <= lastWord && word < cells.changed.size(); ++word) {
            std::uint64_t bits = cells.changed[word];
            cells.changed[word] = 0;
            while (bits) {
                const std::size_t i = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                items[i]->SetVisible(m_ItemShown[i] != 0);
            }
        }
    }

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
    // The box around every item inserted since the node was made or cleared (removals leave it larger).
    static constexpr float kFar = std::numeric_limits<float>::max();
    Platform::Vector3 m_ItemsMin{kFar, kFar, kFar};
    Platform::Vector3 m_ItemsMax{-kFar, -kFar, -kFar};
    // The last walk found the node wholly inside and showed all its items, and none came since.
    bool m_AllShown = false;
    std::unique_ptr<Cells> m_Cells;
};

} // namespace ElvoraEngine
