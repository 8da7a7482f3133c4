// world-bake/bvh/CustomAccelerationStructureBuilder.cpp
#include "world-bake/bvh/CustomAccelerationStructureBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsQuery.h"

namespace PVS {
namespace {

using Platform::Vector3;
constexpr float kMax = std::numeric_limits<float>::max();

// Progress of the current build, readable from any thread.
std::atomic<int> s_treeTotalCount{0};
std::atomic<int> s_treeBuiltCount{0};
// One build at a time.
std::mutex s_buildMutex;
std::atomic<int> s_forkedSubtreeCount{0};

AABB EmptyBox() {
    return {{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}};
}

[[gnu::always_inline]] inline void Grow(AABB& a, const AABB& b) {
    a.Min = {std::min(a.Min.x, b.Min.x), std::min(a.Min.y, b.Min.y), std::min(a.Min.z, b.Min.z)};
    a.Max = {std::max(a.Max.x, b.Max.x), std::max(a.Max.y, b.Max.y), std::max(a.Max.z, b.Max.z)};
}

float Cost(const AABB& b, std::size_t count) {
    const float ex = b.Max.x - b.Min.x, ey = b.Max.y - b.Min.y, ez = b.Max.z - b.Min.z;
    return (ex * ez + ex * ey + ey * ez) * static_cast<float>(count);
}

// A coordinate and a box's centre on an axis known when compiling, for the loops over every item.
template <int Axis> float On(const Vector3& v) {
    if constexpr (Axis == 0)
        return v.x;
    else if constexpr (Axis == 1)
        return v.y;
    else
        return v.z;
}
template <int Axis> float Centre(const AABB& b) {
    return (On<Axis>(b.Min) + On<Axis>(b.Max)) * 0.5f;
}

struct TriangleBounds {
    AABB Bounds;
    Int3 Triangle;
    std::int32_t BvhGeometyIndex = 0;
};

const AABB& BoundsOf(const GeometryInstance& i) {
    return i.Bounds;
}
const AABB& BoundsOf(const TriangleBounds& t) {
    return t.Bounds;
}
const AABB& BoundsOf(const AABB& b) {
    return b;
}

struct Split {
    bool found = false;
    int axis = 0;
    float plane = 0;
    // Items whose centre is below the plane, as the search counted them, and the plane's place among the axis's.
    std::size_t leftCount = 0;
    std::size_t planeIndex = 0;
};

// Threads a build may add for the work on a large mesh: the workers that found no mesh left to take. A subtree of
// enough items is built on a thread of its own while its sibling is built here, and a large node's passes over its
// items are shared out in chunks; each subtree depends on its items alone and chunk results are merged exactly,
// so the tree is the one a single thread builds.
struct SubtreeThreads {
    std::atomic<int> spare{0};
    std::atomic<int> forked{0};
    bool Take() {
        int n = spare.load();
        while (n > 0)
            if (spare.compare_exchange_weak(n, n - 1))
                return true;
        return false;
    }
    void Give() { spare.fetch_add(1); }
};

// Records copied or checked per chunk where a large array is shared out.
constexpr std::size_t kRecordChunk = 16384;

// Runs work(c) for every c below `count`: this thread and the spare threads it can take each take the next one as
// they free up. The first failure is rethrown here once every thread has stopped.
template <class Work> void ForChunks(std::size_t count, SubtreeThreads& threads, const Work& work) {
    if (count <= 1) {
        if (count == 1)
            work(0);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto run = [&](std::size_t c) {
        try {
            work(c);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
            next.store(count);
        }
    };
    const auto take = [&] {
        for (std::size_t c; (c = next.fetch_add(1)) < count;)
            run(c);
    };
    // The helpers start before this thread takes any work: started one per chunk done here, the last of them
    // would begin when most of a node's chunks are done.
    const std::size_t wanted = std::min(
        count - 1, static_cast<std::size_t>(std::max(CustomAccelerationStructureBuilder::BuildThreadCount, 0)));
    std::vector<std::thread> helpers;
    helpers.reserve(wanted);
    while (helpers.size() < wanted && threads.Take()) {
        try {
            helpers.emplace_back([&] {
                take();
                threads.Give();
            });
        } catch (const std::system_error&) { // no thread to be had: the work is done by those there are
            threads.Give();
            break;
        }
    }
    take();
    for (auto& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The candidate planes of one axis of a node: evenly spaced over its bounds, none on an axis thinner than the
// builder's minimum (or not finite), none closer than a step to the upper face.
struct AxisPlanes {
    float planes[CustomAccelerationStructureBuilder::kSplitCount];
    std::size_t count = 0;
    float lo = 0, perStep = 0;

    template <int axis> bool Make(const AABB& bounds, int n) {
        count = 0;
        lo = On<axis>(bounds.Min);
        const float hi = On<axis>(bounds.Max);
        const double extent = static_cast<double>(hi) - static_cast<double>(lo);
        if (!(extent >= CustomAccelerationStructureBuilder::kMinSplitExtent))
            return false;
        const float step = (hi - lo) / static_cast<float>(n);
        for (int k = 1; k < n; ++k) {
            const float p = lo + step * static_cast<float>(k);
            if (!(p < hi - step))
                break;
            planes[count++] = p;
        }
        perStep = 1 / step;
        return count > 0;
    }
};

// Slab s of an axis holds the items with exactly s planes at or below their centre. In a large range, consecutive
// items, which often fall in the same slab, grow up to four copies of it in turn, so each does not wait for the
// last one's stores; the copies are merged after the pass (a union, so the sides' extents, costs and the plane
// chosen stay the same).
constexpr std::size_t kSlabCopies = 4;
std::size_t SlabCopiesFor(std::size_t items) {
    return items >= 64 ? kSlabCopies : 1;
}

// Grows the slabs (`Copies` boxes each, as made by ClearSlabs) and counts of one axis by `items`.
template <int axis, std::size_t Copies, class Item>
void BinOn(std::span<const Item> items, const AxisPlanes& ap, AABB* slab, std::size_t* slabCount) {
    // The planes are evenly spaced, so the count of planes at or below a centre is found from its offset and
    // then corrected against the planes themselves (what a binary search over them gives, a NaN centre above
    // them all).
    const float* const plane = ap.planes;
    const std::size_t planeCount = ap.count;
    const float slots = static_cast<float>(planeCount), lo = ap.lo, perStep = ap.perStep;
    std::size_t copy = 0;
    for (const auto& item : items) {
        const AABB& b = BoundsOf(item);
        const float c = Centre<axis>(b), guess = (c - lo) * perStep;
        std::size_t s;
        if (std::isnan(c))
            s = planeCount;
        else {
            s = !(guess > 0) ? 0 : guess >= slots ? planeCount : static_cast<std::size_t>(guess);
            while (s < planeCount && plane[s] <= c)
                ++s;
            while (s > 0 && plane[s - 1] > c)
                --s;
        }
        Grow(slab[s * Copies + copy], b);
        if constexpr (Copies > 1)
            copy = (copy + 1) % Copies;
        ++slabCount[s];
    }
}

template <int axis, class Item>
void BinOn(std::span<const Item> items, const AxisPlanes& ap, std::size_t copies, AABB* slab, std::size_t* slabCount) {
    copies == 1 ? BinOn<axis, 1>(items, ap, slab, slabCount) : BinOn<axis, kSlabCopies>(items, ap, slab, slabCount);
}

void ClearSlabs(std::size_t planeCount, std::size_t copies, AABB* slab, std::size_t* slabCount) {
    std::fill_n(slab, copies * (planeCount + 1), EmptyBox());
    std::fill_n(slabCount, planeCount + 1, 0);
}

// Merges each slab's copies into slab[j].
void MergeSlabCopies(std::size_t planeCount, std::size_t copies, AABB* slab) {
    if (copies == 1)
        return;
    for (std::size_t j = 0; j <= planeCount; ++j) {
        AABB merged = slab[j * copies];
        for (std::size_t k = 1; k < copies; ++k)
            Grow(merged, slab[j * copies + k]);
        slab[j] = merged; // j <= j * copies: copies not yet read are not overwritten
    }
}

// The best plane of an axis whose cost is below `bestCost` (the first of equal costs), if any, from its merged
// slabs: plane j (0-based) has slabs [0, j] below it and [j + 1, planeCount] above.
std::pair<float, Split> Sweep(int axis, const AxisPlanes& ap, const AABB* slab, const std::size_t* slabCount,
                              float bestCost) {
    const std::size_t planeCount = ap.count;
    // This thread's scratch, made once (a box array on the stack would be zeroed at every call).
    thread_local std::vector<AABB> above(CustomAccelerationStructureBuilder::kSplitCount);
    std::size_t aboveCount[CustomAccelerationStructureBuilder::kSplitCount];
    AABB run = EmptyBox();
    std::size_t count = 0;
    for (std::size_t j = planeCount; j-- > 0;) {
        Grow(run, slab[j + 1]);
        count += slabCount[j + 1];
        above[j] = run;
        aboveCount[j] = count;
    }
    Split best;
    run = EmptyBox();
    count = 0;
    for (std::size_t j = 0; j < planeCount; ++j) {
        Grow(run, slab[j]);
        count += slabCount[j];
        if (count < 2 || aboveCount[j] < 2)
            continue;
        const float cost = Cost(run, count) + Cost(above[j], aboveCount[j]);
        if (cost < bestCost) {
            bestCost = cost;
            best = {true, axis, ap.planes[j], count, j};
        }
    }
    return {bestCost, best};
}

// The best plane on one axis whose cost is below `bestCost` (the first of equal costs), if any.
template <int axis, class Item>
std::pair<float, Split> SearchAxisOn(std::span<const Item> items, const AABB& bounds, int n, float bestCost) {
    AxisPlanes ap;
    if (!ap.Make<axis>(bounds, n))
        return {bestCost, Split{}};
    thread_local std::vector<AABB> slab(kSlabCopies * CustomAccelerationStructureBuilder::kSplitCount);
    std::size_t slabCount[CustomAccelerationStructureBuilder::kSplitCount];
    const std::size_t copies = SlabCopiesFor(items.size());
    ClearSlabs(ap.count, copies, slab.data(), slabCount);
    BinOn<axis>(items, ap, copies, slab.data(), slabCount);
    MergeSlabCopies(ap.count, copies, slab.data());
    return Sweep(axis, ap, slab.data(), slabCount, bestCost);
}

AABB BoundsOfItems(const auto& items) {
    AABB bounds = EmptyBox();
    for (const auto& item : items)
        Grow(bounds, BoundsOf(item));
    return bounds;
}

// The first axis of the lowest cost below the leaf's, of each axis's best plane found against the leaf's cost.
Split BestOfAxes(const std::pair<float, Split> (&axes)[3], float leafCost) {
    float bestCost = leafCost;
    Split best;
    for (const auto& [cost, split] : axes)
        if (split.found && cost < bestCost) {
            bestCost = cost;
            best = split;
        }
    return best;
}

// The surface-area search shared by both trees: the items' bounds and the best plane, if any lowers the cost.
// Every candidate plane's partition (left when the centre is below the plane) is what a full pass over the items
// would give: one pass per axis sorts the items into the slabs between consecutive planes, and each plane's two
// sides are the unions of the slabs below and above it (unions of boxes are exact, so bounds, costs and the
// plane chosen are those of the plane-by-plane passes).
template <class Item> std::pair<AABB, Split> FindSplit(std::span<const Item> items, int depth) {
    const AABB bounds = BoundsOfItems(items);
    const float leafCost = Cost(bounds, items.size());
    if (items.size() < 4)
        return {bounds, Split{}};
    const int n = CustomAccelerationStructureBuilder::kSplitCount / depth;
    const std::pair<float, Split> axes[3] = {SearchAxisOn<0>(items, bounds, n, leafCost),
                                             SearchAxisOn<1>(items, bounds, n, leafCost),
                                             SearchAxisOn<2>(items, bounds, n, leafCost)};
    return {bounds, BestOfAxes(axes, leafCost)};
}

// Moves `items` into `other`, those below the split's plane from `left` on and the others from `right` on, each
// side in its input order; `leftCount` of them are below, as the search counted.
template <int axis, class Item>
void PartitionOn(std::span<const Item> items, std::span<Item> other, const Split& split, std::size_t left,
                 std::size_t right, std::size_t leftCount) {
    const std::size_t n = other.size(), leftEnd = left + leftCount;
    for (const Item& item : items) {
        const bool below = Centre<axis>(BoundsOf(item)) < split.plane;
        const std::size_t at = below ? left : right;
        if (at >= n)
            throw std::logic_error("bvh split: the sides differ from the search's count");
        other[at] = item;
        left += below;
        right += !below;
    }
    if (left != leftEnd)
        throw std::logic_error("bvh split: the sides differ from the search's count");
}

template <class Item>
void Partition(std::span<const Item> items, std::span<Item> other, const Split& split, std::size_t left,
               std::size_t right, std::size_t leftCount) {
    split.axis == 0   ? PartitionOn<0>(items, other, split, left, right, leftCount)
    : split.axis == 1 ? PartitionOn<1>(items, other, split, left, right, leftCount)
                      : PartitionOn<2>(items, other, split, left, right, leftCount);
}

// The chunks a node's passes are shared out in: four hand-over thresholds of items each (a chunk's work is then
// well above starting a thread for it), at most 64. A node of one chunk is not shared out.
std::size_t NodeChunks(std::size_t items) {
    return std::min<std::size_t>(
        items / std::max<std::size_t>(CustomAccelerationStructureBuilder::ParallelSubtreeItems.load(), 1) / 4, 64);
}

// A large node's search and partition, in chunks shared with the spare threads: each chunk's bounds, slabs and
// counts are made on their own and merged (unions and sums, which are exact), so the bounds, costs, plane chosen
// and sides are those of FindSplit and Partition over the whole range; each chunk's items then go straight to
// their places, found from the chunks' counts below the plane.
template <class Item>
std::pair<AABB, Split> SplitInChunks(std::span<const Item> items, std::span<Item> other, int depth,
                                     SubtreeThreads& threads) {
    const std::size_t n = items.size(), chunkCount = NodeChunks(n);
    const auto chunk = [&](std::size_t c) {
        const std::size_t start = c * n / chunkCount;
        return items.subspan(start, (c + 1) * n / chunkCount - start);
    };
    std::vector<AABB> chunkBounds(chunkCount);
    ForChunks(chunkCount, threads, [&](std::size_t c) { chunkBounds[c] = BoundsOfItems(chunk(c)); });
    const AABB bounds = BoundsOfItems(std::span<const AABB>(chunkBounds));
    const float leafCost = Cost(bounds, n);
    const int planesWanted = CustomAccelerationStructureBuilder::kSplitCount / depth;
    AxisPlanes planes[3];
    const bool searched[3] = {planes[0].Make<0>(bounds, planesWanted), planes[1].Make<1>(bounds, planesWanted),
                              planes[2].Make<2>(bounds, planesWanted)};
    // Each chunk's slabs and counts, axis after axis.
    std::size_t slabStride[3], countStride[3], slabOffset[4] = {0}, countOffset[4] = {0};
    for (int a = 0; a < 3; ++a) {
        slabStride[a] = searched[a] ? kSlabCopies * (planes[a].count + 1) : 0;
        countStride[a] = searched[a] ? planes[a].count + 1 : 0;
        slabOffset[a + 1] = slabOffset[a] + slabStride[a];
        countOffset[a + 1] = countOffset[a] + countStride[a];
    }
    std::vector<AABB> slabs(chunkCount * slabOffset[3]);
    std::vector<std::size_t> counts(chunkCount * countOffset[3]);
    const auto slabOf = [&](std::size_t c, int a) { return slabs.data() + c * slabOffset[3] + slabOffset[a]; };
    const auto countOf = [&](std::size_t c, int a) { return counts.data() + c * countOffset[3] + countOffset[a]; };
    ForChunks(chunkCount, threads, [&](std::size_t c) {
        const auto part = chunk(c);
        const auto bin = [&]<int a>() {
            if (searched[a]) {
                ClearSlabs(planes[a].count, kSlabCopies, slabOf(c, a), countOf(c, a));
                BinOn<a, kSlabCopies>(part, planes[a], slabOf(c, a), countOf(c, a));
            }
        };
        bin.template operator()<0>();
        bin.template operator()<1>();
        bin.template operator()<2>();
    });
    std::pair<float, Split> axes[3];
    std::vector<AABB> merged;
    std::vector<std::size_t> mergedCount;
    for (int a = 0; a < 3; ++a) {
        if (!searched[a]) {
            axes[a] = {leafCost, Split{}};
            continue;
        }
        merged.assign(slabOf(0, a), slabOf(0, a) + slabStride[a]);
        mergedCount.assign(countOf(0, a), countOf(0, a) + countStride[a]);
        for (std::size_t c = 1; c < chunkCount; ++c) {
            for (std::size_t k = 0; k < slabStride[a]; ++k)
                Grow(merged[k], slabOf(c, a)[k]);
            for (std::size_t k = 0; k < countStride[a]; ++k)
                mergedCount[k] += countOf(c, a)[k];
        }
        MergeSlabCopies(planes[a].count, kSlabCopies, merged.data());
        axes[a] = Sweep(a, planes[a], merged.data(), mergedCount.data(), leafCost);
    }
    const Split split = BestOfAxes(axes, leafCost);
    if (!split.found)
        return {bounds, split};
    // Chunk c's items below the plane are those of its slabs up to the plane's; they go after the earlier chunks'.
    std::vector<std::size_t> leftAt(chunkCount), rightAt(chunkCount), leftCount(chunkCount);
    std::size_t left = 0, right = split.leftCount;
    for (std::size_t c = 0; c < chunkCount; ++c) {
        const std::size_t* const count = countOf(c, split.axis);
        leftCount[c] = std::accumulate(count, count + split.planeIndex + 1, std::size_t{0});
        leftAt[c] = left;
        rightAt[c] = right;
        left += leftCount[c];
        right += chunk(c).size() - leftCount[c];
    }
    ForChunks(chunkCount, threads,
              [&](std::size_t c) { Partition(chunk(c), other, split, leftAt[c], rightAt[c], leftCount[c]); });
    return {bounds, split};
}

template <class Item> struct TreeNode {
    AABB Bounds;
    // In the build's node pool, which frees them all at once.
    TreeNode* NodeLeft = nullptr;
    TreeNode* NodeRight = nullptr;
    // Leaves only: the leaf's range of a working array, which no later split touches.
    std::span<Item> Items;
    // The offset of the node's items in the working arrays, which is also where its leaves' items start in the
    // flat order (leaves list their items leaf after leaf, left first), and the nodes of its subtree.
    std::size_t First = 0;
    std::size_t NodeCount = 1;
    bool IsLeaf() const { return !NodeLeft; }
};

// The nodes of one tree, in blocks that grow from a few nodes to many: one allocation per node (and one free per
// node when the tree is dropped) cost a large tree more than many of its splits. Each thread building a part of
// the tree takes an arena of its own, so making a node takes no lock; every arena is freed with the pool.
template <class Node> class NodePool {
public:
    class Arena {
    public:
        explicit Arena(NodePool& pool) : m_Pool(pool) {}
        Node* Make() {
            if (m_Used == m_BlockSize) {
                m_BlockSize = m_Blocks.empty() ? kFirstBlock : std::min(m_BlockSize * 2, kLargestBlock);
                m_Blocks.push_back(std::make_unique<Node[]>(m_BlockSize));
                m_Used = 0;
            }
            return &m_Blocks.back()[m_Used++];
        }
        // An arena for another thread of the same build.
        Arena& Another() { return m_Pool.NewArena(); }

    private:
        static constexpr std::size_t kFirstBlock = 64, kLargestBlock = 16384;
        NodePool& m_Pool;
        std::vector<std::unique_ptr<Node[]>> m_Blocks;
        std::size_t m_BlockSize = 0, m_Used = 0;
    };
    Arena& NewArena() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Arenas.emplace_back(*this);
    }

private:
    std::mutex m_Lock;
    std::deque<Arena> m_Arenas; // stable addresses while others are added
};

// Runs `first(true)` on a spare thread and `second()` here when `wanted` and a thread is to be had, else
// `first(false)` then `second()` here. Returns whether `first` ran on another thread; its failure is rethrown here.
template <class First, class Second>
bool ForkJoin(SubtreeThreads* threads, bool wanted, const First& first, const Second& second) {
    if (!threads || !wanted || !threads->Take()) {
        first(false);
        second();
        return false;
    }
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                first(true);
            } catch (...) {
                failure = std::current_exception();
            }
            threads->Give();
        });
    } catch (const std::system_error&) { // no thread to be had: run it here
        threads->Give();
        first(false);
        second();
        return false;
    }
    try {
        second();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

// Builds over `items`, a range of one of the tree's two working arrays at offset `first`; `other` is the same range
// of the other array, into which a split moves the items for the children, which split them back. With `threads`,
// a left subtree of at least the builder's ParallelSubtreeItems items goes to a spare thread when there is one.
template <class Item, class OnLeaf>
TreeNode<Item>* BuildNode(std::span<Item> items, std::span<Item> other, std::size_t first, int depth,
                          const OnLeaf& onLeaf, typename NodePool<TreeNode<Item>>::Arena& arena,
                          SubtreeThreads* threads = nullptr) {
    TreeNode<Item>* const node = arena.Make();
    // A large node is searched and partitioned in chunks when spare threads can share them.
    const bool chunked = threads && NodeChunks(items.size()) >= 2 && threads->spare.load() > 0;
    const auto [bounds, split] = chunked ? SplitInChunks(std::span<const Item>(items), other, depth, *threads)
                                         : FindSplit(std::span<const Item>(items), depth);
    node->Bounds = bounds;
    node->First = first;
    if (!split.found) {
        node->Items = items;
        onLeaf(*node);
        return node;
    }
    if (!chunked)
        Partition(std::span<const Item>(items), other, split, 0, split.leftCount, split.leftCount);
    const std::size_t leftCount = split.leftCount;
    const bool forked = ForkJoin(
        threads, leftCount >= CustomAccelerationStructureBuilder::ParallelSubtreeItems.load(),
        [&](bool elsewhere) {
            node->NodeLeft = BuildNode(other.first(leftCount), items.first(leftCount), first, depth + 1, onLeaf,
                                       elsewhere ? arena.Another() : arena, threads);
        },
        [&] {
            node->NodeRight = BuildNode(other.subspan(leftCount), items.subspan(leftCount), first + leftCount,
                                        depth + 1, onLeaf, arena, threads);
        });
    if (forked)
        threads->forked.fetch_add(1);
    node->NodeCount = 1 + node->NodeLeft->NodeCount + node->NodeRight->NodeCount;
    return node;
}

// Hands `emit(node, index, leftIndex, rightIndex)` every node of the tree with its place in pre-order (left subtree
// first), the child indices -1 for a leaf. With `threads`, a left subtree of at least ParallelSubtreeItems nodes
// goes to a spare thread when there is one: each node's place follows from the node counts alone.
template <class Item, class Emit>
void FlattenInto(const TreeNode<Item>& node, std::size_t index, const Emit& emit, SubtreeThreads* threads = nullptr) {
    if (node.IsLeaf()) {
        emit(node, index, std::int32_t{-1}, std::int32_t{-1});
        return;
    }
    const std::size_t leftIndex = index + 1, rightIndex = leftIndex + node.NodeLeft->NodeCount;
    emit(node, index, static_cast<std::int32_t>(leftIndex), static_cast<std::int32_t>(rightIndex));
    ForkJoin(
        threads, node.NodeLeft->NodeCount >= CustomAccelerationStructureBuilder::ParallelSubtreeItems.load(),
        [&](bool) { FlattenInto(*node.NodeLeft, leftIndex, emit, threads); },
        [&] { FlattenInto(*node.NodeRight, rightIndex, emit, threads); });
}

// A bottom node in its sub-geometry's own list: local child indices and, for a leaf, its range of the
// sub-geometry's triangles, until assembled.
struct FlatBottomNode {
    AABB Bounds;
    std::int32_t NodeLeft = -1, NodeRight = -1;
    std::int32_t TriStart = 0, TriCount = 0;
};

// An array left unwritten when made, for records that are all written before any is read (by several threads for
// a large mesh, so that writing the memory is shared too). The records need no destructor.
template <class T> class UnsetArray {
public:
    UnsetArray() = default;
    explicit UnsetArray(std::size_t count) : m_Items(std::allocator<T>().allocate(count)), m_Count(count) {}
    ~UnsetArray() {
        if (m_Items)
            std::allocator<T>().deallocate(m_Items, m_Count);
    }
    UnsetArray(UnsetArray&& other) noexcept
        : m_Items(std::exchange(other.m_Items, nullptr)), m_Count(std::exchange(other.m_Count, 0)) {}
    UnsetArray& operator=(UnsetArray&& other) noexcept {
        std::swap(m_Items, other.m_Items);
        std::swap(m_Count, other.m_Count);
        return *this;
    }
    std::span<T> Span() const { return {m_Items, m_Count}; }

private:
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    T* m_Items = nullptr;
    std::size_t m_Count = 0;
};

// One sub-geometry's finished tree: its nodes in flat order and its leaves' triangles, leaf after leaf.
struct BottomTree {
    UnsetArray<FlatBottomNode> nodes;
    UnsetArray<Int3> triangles;
};

struct CBvhGeometry {
    std::int32_t Index = 0;
    std::int32_t SubGeomStart = 0;
    std::int32_t SubGeomCount = 0;
    std::int32_t VertexOffset = 0;
    std::int32_t VertexCount = 0;
    // The mesh's own vertices, which the trees are built from while the calling thread copies them into the build's
    // one vertex array (the mesh is held until the build ends).
    std::shared_ptr<const Platform::Mesh> Mesh;
    std::span<const Vector3> Vertices;
    std::string Name;
};

struct CBvhSubGeometry {
    std::vector<int> Triangles;
    std::int32_t Parent = 0;
    BottomTree IncludeNodes;
};

// The working state of one build.
struct Build {
    std::vector<CBvhGeometry> geometries;
    std::vector<CBvhSubGeometry> subGeometries;
    std::vector<GeometryInstance> instances;
    std::vector<Vector3> vertices; // filled once the workers are started
    std::size_t vertexTotal = 0;
    std::unordered_map<const Platform::Mesh*, std::int32_t> geometryOfMesh;

    // Worker hand-over, under `lock`.
    std::mutex lock;
    std::condition_variable changed;
    std::int32_t nextBuildGeometryIndex = 0;
    // The geometries in the order the workers take them: most triangles first, so a dominant mesh starts at once
    // and the workers left without a mesh help with its subtrees.
    std::vector<std::int32_t> order;
    SubtreeThreads subtreeThreads;
    std::int32_t completedGeometryCount = 0;
    bool failed = false;
    std::string failure;

    // The first failure is the one reported; later ones only stop the waits.
    void Fail(const char* what) {
        std::lock_guard<std::mutex> hold(lock);
        if (!failed)
            failure = what;
        failed = true;
        changed.notify_all();
    }

    const CBvhGeometry& GeometryOf(const std::shared_ptr<Platform::Mesh>& mesh) {
        const auto found = geometryOfMesh.find(mesh.get());
        if (found != geometryOfMesh.end())
            return geometries[static_cast<std::size_t>(found->second)];
        CBvhGeometry g;
        g.Index = static_cast<std::int32_t>(geometries.size());
        g.SubGeomStart = static_cast<std::int32_t>(subGeometries.size());
        g.SubGeomCount = mesh->SubMeshCount();
        g.VertexOffset = static_cast<std::int32_t>(vertexTotal);
        g.VertexCount = static_cast<std::int32_t>(mesh->vertices.size());
        g.Mesh = mesh;
        g.Vertices = mesh->vertices;
        vertexTotal += mesh->vertices.size();
        g.Name = mesh->GetName();
        for (int s = 0; s < g.SubGeomCount; ++s)
            subGeometries.push_back({mesh->GetTriangles(s), g.Index, {}});
        geometryOfMesh.emplace(mesh.get(), g.Index);
        geometries.push_back(std::move(g));
        return geometries.back();
    }
};

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Makes the items of a sub-geometry's triangles, in chunks of ParallelSubtreeItems triangles that spare threads
// take as they become free; each item depends on its triangle alone, so the items are those one thread makes. A
// bad index fails the build, the first in triangle order named, whichever chunk met it first.
void MakeTriangleItems(const CBvhGeometry& g, const CBvhSubGeometry& sub, std::span<TriangleBounds> items,
                       SubtreeThreads& threads) {
    const auto vertexCount = static_cast<std::int64_t>(g.Vertices.size());
    const std::size_t count = items.size();
    const std::size_t chunk = std::max<std::size_t>(CustomAccelerationStructureBuilder::ParallelSubtreeItems.load(), 1);
    const std::size_t chunks = count / chunk + (count % chunk != 0);
    std::vector<std::optional<int>> badIndex(chunks);
    const auto make = [&](std::size_t c) {
        const std::size_t start = c * chunk, end = start + std::min(chunk, count - start);
        for (std::size_t k = start; k < end; ++k) {
            const int* const t = sub.Triangles.data() + 3 * k;
            const Int3 tri{t[0], t[1], t[2]};
            AABB b = EmptyBox();
            for (const int i : {tri.x, tri.y, tri.z}) {
                if (i < 0 || i >= vertexCount) {
                    badIndex[c] = i;
                    return;
                }
                const Vector3& v = g.Vertices[static_cast<std::size_t>(i)];
                Grow(b, {v, v});
            }
            std::construct_at(items.data() + k, TriangleBounds{b, tri, g.Index});
        }
    };
    ForChunks(chunks, threads, make);
    for (const auto& bad : badIndex)
        if (bad)
            throw std::out_of_range("mesh " + g.Name + ": triangle index " + std::to_string(*bad) + " outside " +
                                    std::to_string(vertexCount) + " vertices");
}

// One sub-geometry's tree in flat order. Indices and coordinates are checked before they are used.
BottomTree BuildBottomTree(const CBvhGeometry& g, const CBvhSubGeometry& sub, SubtreeThreads& threads) {
    const std::size_t count = sub.Triangles.size() / 3;
    // The two working arrays a split moves the items between.
    const UnsetArray<TriangleBounds> storage(count), otherStorage(count);
    const std::span<TriangleBounds> items = storage.Span();
    MakeTriangleItems(g, sub, items, threads);
    BottomTree tree;
    tree.triangles = UnsetArray<Int3>(count);
    const std::span<Int3> triangles = tree.triangles.Span();
    NodePool<TreeNode<TriangleBounds>> pool;
    const auto* const root = BuildNode(
        items, otherStorage.Span(), 0, 1,
        [&](const TreeNode<TriangleBounds>& leaf) {
            for (std::size_t k = 0; k < leaf.Items.size(); ++k)
                triangles[leaf.First + k] = leaf.Items[k].Triangle;
        },
        pool.NewArena(), &threads);
    tree.nodes = UnsetArray<FlatBottomNode>(root->NodeCount);
    const std::span<FlatBottomNode> nodes = tree.nodes.Span();
    FlattenInto(
        *root, 0,
        [&](const TreeNode<TriangleBounds>& node, std::size_t index, std::int32_t left, std::int32_t right) {
            nodes[index] = {node.Bounds, left, right, static_cast<std::int32_t>(node.First),
                            static_cast<std::int32_t>(node.Items.size())};
        },
        &threads);
    return tree;
}

// Every vertex of a mesh is finite, checked in chunks on the spare threads for a large one.
void CheckVertices(const CBvhGeometry& g, SubtreeThreads& threads) {
    const std::size_t count = g.Vertices.size(), chunk = kRecordChunk;
    std::atomic<bool> bad{false};
    ForChunks(count / chunk + (count % chunk != 0), threads, [&](std::size_t c) {
        for (const auto& v : g.Vertices.subspan(c * chunk, std::min(chunk, count - c * chunk)))
            if (!Finite(v)) {
                bad = true;
                return;
            }
    });
    if (bad)
        throw std::domain_error("mesh " + g.Name + ": vertex not finite");
}

void Worker(Build& build) {
    const auto count = static_cast<std::int32_t>(build.geometries.size());
    for (;;) {
        std::int32_t index;
        {
            std::lock_guard<std::mutex> hold(build.lock);
            if (build.failed)
                return;
            if (build.nextBuildGeometryIndex >= count) {
                build.subtreeThreads.Give();
                return;
            }
            index = build.order[static_cast<std::size_t>(build.nextBuildGeometryIndex++)];
        }
        try {
            const CBvhGeometry& g = build.geometries[static_cast<std::size_t>(index)];
            CheckVertices(g, build.subtreeThreads);
            std::vector<BottomTree> trees;
            for (int s = 0; s < g.SubGeomCount; ++s)
                trees.push_back(BuildBottomTree(g, build.subGeometries[static_cast<std::size_t>(g.SubGeomStart + s)],
                                                build.subtreeThreads));
            std::lock_guard<std::mutex> hold(build.lock);
            for (int s = 0; s < g.SubGeomCount; ++s)
                build.subGeometries[static_cast<std::size_t>(g.SubGeomStart + s)].IncludeNodes =
                    std::move(trees[static_cast<std::size_t>(s)]);
            ++build.completedGeometryCount;
            s_treeBuiltCount.fetch_add(1);
            build.changed.notify_all();
        } catch (const std::exception& e) {
            build.Fail(e.what());
            return;
        }
    }
}

struct Outputs {
    std::vector<TopBvhNode>& topNodes;
    std::vector<BottomBvhNode>& bottomNodes;
    std::vector<GeometryInstance>& instances;
    std::vector<SubGeometry>& geometries;
    std::vector<Int3>& indexBuffer;
    std::vector<Vector3>& vertexBuffer;
};

void BuildTopTree(std::vector<GeometryInstance> instances, std::vector<TopBvhNode>& topNodes,
                  std::vector<GeometryInstance>& ordered) {
    Platform::Log::Info("build top tree, instace count = " + std::to_string(instances.size()) + " ");
    std::vector<GeometryInstance> other(instances.size());
    NodePool<TreeNode<GeometryInstance>> pool;
    const auto* const root = BuildNode(
        std::span<GeometryInstance>(instances), std::span<GeometryInstance>(other), 0, 1,
        [](const TreeNode<GeometryInstance>& leaf) {
            const std::string count = std::to_string(leaf.Items.size());
            Platform::Log::Error(
                leaf.Items.size() > CustomAccelerationStructureBuilder::kCrowdedTopLeaf
                    ? "CreateTopNodeLeaf: Leaf Node Find More Than 4 Instances, Instance Count = " + count + " "
                    : "CreateTopNodeLeaf: Leaf Node Instance Count = " + count + " ");
        },
        pool.NewArena());
    topNodes.resize(root->NodeCount);
    ordered.resize(instances.size());
    FlattenInto(*root, 0,
                [&](const TreeNode<GeometryInstance>& node, std::size_t index, std::int32_t left, std::int32_t right) {
                    TopBvhNode& out = topNodes[index];
                    out.Bounds = node.Bounds;
                    out.NodeLeft = left;
                    out.NodeRight = right;
                    if (node.IsLeaf()) {
                        out.InstanceStart = static_cast<std::int32_t>(node.First);
                        out.InstanceCount = static_cast<std::int32_t>(node.Items.size());
                        std::copy(node.Items.begin(), node.Items.end(),
                                  ordered.begin() + static_cast<std::ptrdiff_t>(node.First));
                    }
                });
}

// Top tree, bottom trees on the workers, assembly; the outputs are replaced only when all of it succeeded.
void Run(Build& build, const Outputs& out) {
    std::vector<TopBvhNode> topNodes;
    std::vector<GeometryInstance> instances;
    BuildTopTree(std::move(build.instances), topNodes, instances);
    const auto count = static_cast<std::int32_t>(build.geometries.size());
    s_treeTotalCount = count;
    s_treeBuiltCount = 0;
    build.order.resize(static_cast<std::size_t>(count));
    std::vector<std::size_t> triangleCounts;
    for (const auto& g : build.geometries) {
        std::size_t n = 0;
        for (int s = 0; s < g.SubGeomCount; ++s)
            n += build.subGeometries[static_cast<std::size_t>(g.SubGeomStart + s)].Triangles.size();
        triangleCounts.push_back(n);
    }
    for (std::int32_t i = 0; i < count; ++i)
        build.order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(build.order.begin(), build.order.end(), [&](std::int32_t a, std::int32_t b) {
        return triangleCounts[static_cast<std::size_t>(a)] > triangleCounts[static_cast<std::size_t>(b)];
    });
    std::vector<std::thread> workers;
    try {
        for (int i = 0; i < CustomAccelerationStructureBuilder::BuildThreadCount; ++i)
            workers.emplace_back(Worker, std::ref(build));
    } catch (const std::exception& e) {
        build.Fail(e.what());
    }
    // The vertex array, mesh after mesh, while the workers build.
    try {
        build.vertices.reserve(build.vertexTotal);
        for (const auto& g : build.geometries)
            build.vertices.insert(build.vertices.end(), g.Vertices.begin(), g.Vertices.end());
    } catch (const std::exception& e) {
        build.Fail(e.what());
    }
    {
        std::unique_lock<std::mutex> hold(build.lock);
        build.changed.wait(hold, [&] { return build.failed || build.completedGeometryCount == count; });
    }
    for (auto& w : workers)
        w.join();
    s_forkedSubtreeCount = build.subtreeThreads.forked.load();

    std::vector<BottomBvhNode> bottomNodes;
    std::vector<SubGeometry> subGeometries;
    std::vector<Int3> triangles;
    try {
        if (build.failed)
            throw std::runtime_error(build.failure);
        Platform::Log::Info("pvs OnAllBottomBvhCompletedt : " + std::to_string(build.completedGeometryCount) + "/" +
                            std::to_string(count) + "!");
        std::size_t nodeTotal = 0, triangleTotal = 0;
        for (const auto& sub : build.subGeometries) {
            nodeTotal += sub.IncludeNodes.nodes.Span().size();
            triangleTotal += sub.IncludeNodes.triangles.Span().size();
        }
        bottomNodes.resize(nodeTotal);
        triangles.resize(triangleTotal);
        // Each sub-geometry's records go after the ones before it, copied in chunks on the idle workers.
        struct Piece {
            const BottomTree* tree;
            std::int32_t start, firstTriangle, vertexOffset;
            std::size_t nodeChunks, triangleChunks;
        };
        std::vector<Piece> pieces;
        std::size_t start = 0, firstTriangle = 0, chunkTotal = 0;
        const auto chunksOf = [](std::size_t n) { return n / kRecordChunk + (n % kRecordChunk != 0); };
        for (const auto& g : build.geometries)
            for (int s = 0; s < g.SubGeomCount; ++s) {
                const BottomTree& tree = build.subGeometries[static_cast<std::size_t>(g.SubGeomStart + s)].IncludeNodes;
                const std::size_t nodeCount = tree.nodes.Span().size(), triangleCount = tree.triangles.Span().size();
                subGeometries.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(nodeCount)});
                pieces.push_back({&tree, static_cast<std::int32_t>(start), static_cast<std::int32_t>(firstTriangle),
                                  g.VertexOffset, chunksOf(nodeCount), chunksOf(triangleCount)});
                chunkTotal += pieces.back().nodeChunks + pieces.back().triangleChunks;
                start += nodeCount;
                firstTriangle += triangleCount;
            }
        std::vector<std::pair<std::size_t, std::size_t>> chunks; // (piece, chunk of its nodes, then its triangles)
        chunks.reserve(chunkTotal);
        for (std::size_t p = 0; p < pieces.size(); ++p)
            for (std::size_t c = 0; c < pieces[p].nodeChunks + pieces[p].triangleChunks; ++c)
                chunks.emplace_back(p, c);
        ForChunks(chunks.size(), build.subtreeThreads, [&](std::size_t k) {
            const Piece& piece = pieces[chunks[k].first];
            std::size_t c = chunks[k].second;
            if (c < piece.nodeChunks) {
                // The leaves' triangles are listed leaf after leaf in node order, so each leaf starts where the
                // leaves before it end; a leaf without triangles keeps 0.
                const auto nodes = piece.tree->nodes.Span();
                const std::size_t from = c * kRecordChunk, to = std::min(from + kRecordChunk, nodes.size());
                for (std::size_t i = from; i < to; ++i) {
                    const FlatBottomNode& node = nodes[i];
                    BottomBvhNode& record = bottomNodes[static_cast<std::size_t>(piece.start) + i];
                    record.Bounds = node.Bounds;
                    record.NodeLeft = node.NodeLeft < 0 ? -1 : node.NodeLeft + piece.start;
                    record.NodeRight = node.NodeRight < 0 ? -1 : node.NodeRight + piece.start;
                    if (node.TriCount > 0) {
                        record.TriStart = piece.firstTriangle + node.TriStart;
                        record.TriCount = node.TriCount;
                    }
                }
                return;
            }
            c -= piece.nodeChunks;
            const auto tris = piece.tree->triangles.Span();
            const std::size_t from = c * kRecordChunk, to = std::min(from + kRecordChunk, tris.size());
            const std::int32_t offset = piece.vertexOffset;
            for (std::size_t i = from; i < to; ++i)
                triangles[static_cast<std::size_t>(piece.firstTriangle) + i] = {tris[i].x + offset, tris[i].y + offset,
                                                                                tris[i].z + offset};
        });
    } catch (const std::exception& e) {
        Platform::Log::Error("pvs building bvh faild! : " + std::to_string(build.completedGeometryCount) + "/" +
                             std::to_string(count) + "! " + e.what());
        return;
    }
    out.topNodes = std::move(topNodes);
    out.bottomNodes = std::move(bottomNodes);
    out.instances = std::move(instances);
    out.geometries = std::move(subGeometries);
    out.indexBuffer = std::move(triangles);
    out.vertexBuffer = std::move(build.vertices);
}

} // namespace

void CustomAccelerationStructureBuilder::BuildTree(const std::vector<std::shared_ptr<Platform::Renderer>>& inputRenders,
                                                   std::vector<TopBvhNode>& topNodes,
                                                   std::vector<BottomBvhNode>& bottomNodes,
                                                   std::vector<GeometryInstance>& instances,
                                                   std::vector<SubGeometry>& geometries, std::vector<Int3>& indexBuffer,
                                                   std::vector<Platform::Vector3>& vertexBuffer) {
    std::lock_guard<std::mutex> one(s_buildMutex);
    Build build;
    for (const auto& renderer : inputRenders) {
        if (!renderer || !dynamic_cast<const Platform::MeshRenderer*>(renderer.get()))
            continue;
        const auto object = renderer->GetSceneObject();
        const auto filter = object ? object->GetComponent<Platform::MeshFilter>() : nullptr;
        if (!filter)
            continue;
        const auto mesh = filter->GetSharedMesh();
        if (!mesh) {
            Platform::Log::Error("pvs building bvh faild! : null sharedMesh " + object->GetName());
            continue;
        }
        const CBvhGeometry& g = build.GeometryOf(mesh);
        GeometryInstance instance;
        const Platform::Bounds b = renderer->GetBounds();
        instance.Bounds = {b.Min(), b.Max()};
        instance.LocalToWorldMatrix = Platform::Physics::LocalToWorld(*renderer);
        instance.WorldToLocalMatrix = instance.LocalToWorldMatrix.Inverse();
        instance.SubGeomStart = g.SubGeomStart;
        instance.SubGeomCount = std::min(renderer->GetMaterialCount(), g.SubGeomCount);
        build.instances.push_back(instance);
    }
    Run(build, {topNodes, bottomNodes, instances, geometries, indexBuffer, vertexBuffer});
}

void CustomAccelerationStructureBuilder::BuildTree(const std::vector<BVHInputMesh>& inputMeshes,
                                                   std::vector<TopBvhNode>& topNodes,
                                                   std::vector<BottomBvhNode>& bottomNodes,
                                                   std::vector<GeometryInstance>& instances,
                                                   std::vector<SubGeometry>& geometries, std::vector<Int3>& indexBuffer,
                                                   std::vector<Platform::Vector3>& vertexBuffer) {
    std::lock_guard<std::mutex> one(s_buildMutex);
    if (inputMeshes.empty()) {
        Platform::Log::Error("pvs building bvh 2 faild! : 0");
        return;
    }
    Build build;
    for (const auto& input : inputMeshes) {
        if (!input.m_RefMesh) {
            Platform::Log::Error("pvs building bvh 2 faild! : null sharedMesh ");
            continue;
        }
        const CBvhGeometry& g = build.GeometryOf(input.m_RefMesh);
        GeometryInstance instance;
        instance.Bounds = input.m_Bounds;
        instance.LocalToWorldMatrix = input.m_LocalToWorldMatrix;
        instance.WorldToLocalMatrix = input.m_LocalToWorldMatrix.Inverse();
        const std::int32_t start = std::clamp(input.m_SubMeshStart, 0, g.SubGeomCount);
        instance.SubGeomStart = g.SubGeomStart + start;
        instance.SubGeomCount = std::clamp(input.m_SubMeshCount, 0, g.SubGeomCount - start);
        build.instances.push_back(instance);
    }
    Run(build, {topNodes, bottomNodes, instances, geometries, indexBuffer, vertexBuffer});
}

int CustomAccelerationStructureBuilder::ForkedSubtreeCount() {
    return s_forkedSubtreeCount.load();
}

float CustomAccelerationStructureBuilder::BuildProgress() {
    const int total = s_treeTotalCount.load();
    return total == 0 ? 0.0f : static_cast<float>(s_treeBuiltCount.load()) / static_cast<float>(total);
}

} // namespace PVS
