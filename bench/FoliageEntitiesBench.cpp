// bench/FoliageEntitiesBench.cpp
//
// Placed entities against plain peers doing the same work:
//  - the visibility pass plus the level metric over 100,000 entities spread over 4 km, through the loose quadtree
//    (camera pass, then the per-update step of the shown entities) against a linear scan of the same array with
//    the same planes and metric, for a camera seeing about 5% and one seeing about 50%; outputs (entities shown,
//    sum of their levels) checked equal;
//  - 10,000 level requests a frame (about a third of them repeats), collected, de-duplicated and handed to the
//    game's callback by the entity system, against a plain std::unordered_set with the same hash (which keeps no
//    order of first arrival: ours does); outputs (calls, sum of levels) checked equal.
#include <cmath>
#include <cstdio>
#include <random>
#include <unordered_set>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/entities/QuadTreeNode.h"
#include "foliage/runtime/FrustumDetector.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Engine.h"
#include "platform/render/GeometryUtility.h"

namespace {

using Foliage::EntitySystem;
using Foliage::FrustumDetector;
using Platform::Vector3;
using Vorex::Bench::Pairs;

constexpr float kHalfAngle = 0.57735026f; // tan(30 degrees)
// About 1.333, so the limits set in VisibilityRows are met nearer than their square roots suggest:
// 200 * 200 at about 173 units, 600 * 600 at about 520.
constexpr float kK2 = (2 * kHalfAngle) * (2 * kHalfAngle);

// What the quadtree asks of an entity, with the level metric of a two-level entity as its update.
struct Item {
    Platform::Bounds bounds;
    Vector3 m_Center, m_Extents;
    // Limits for the scaled squared distance in LevelAt, not plain distances; lod0 has to be the
    // smaller one or level 1 could not occur.
    float lod0 = 0, lod1 = 0;
    bool visible = false;
    int level = 0;

    bool IsShow() const { return visible; }
    // Counts each call, including one that sets the flag to the value it already has.
    void SetVisible(bool value) {
        visible = value;
        ++s_visits;
    }
    // One counter for all items. The linear scan writes `visible` directly, so its work does not
    // show up here.
    static inline long s_visits = 0;
    void UpdateImpl(Vector3 camera, Vector3, float, bool) { level = LevelAt(camera); }
    // Compares squared distances, so no square root is taken. At 300 units the metric is 90,000 *
    // 1.333 = 120,000, which lies between 40,000 and 360,000 and gives level 1; a metric equal to
    // a limit falls to the coarser level.
    int LevelAt(Vector3 camera) const {
        const Vector3 d = m_Center - camera;
        const float metric = (d.x * d.x + d.y * d.y + d.z * d.z) * kK2;
        return metric < lod0 ? 0 : metric < lod1 ? 1 : 2;
    }
    // Empty bodies, so whatever the tree calls here adds no work of the entity's own to the
    // timing.
    void OnAwake() {}
    void SetDirty() {}
    void Recycle() {}
};

struct Outcome {
    std::size_t shown = 0;
    long levels = 0;
    bool operator==(const Outcome&) const = default;
};

// Hidden items are left out entirely, so the stale or reset level of a hidden item cannot disturb
// the sum. A shown item whose level was not refreshed still holds -1 and pulls the sum down.
Outcome Tally(const std::vector<Item>& items) {
    Outcome o;
    for (const auto& item : items)
        if (item.visible) {
            ++o.shown;
            o.levels += item.level;
        }
    return o;
}

FrustumDetector::Planes PlanesFor(float farPlane) {
    // Has to stay equal to `camera` in VisibilityRows. Both sides share the two values, so the
    // output check would not notice if culling and level metric used different eye points.
    const Vector3 position{0, 30, -2100};
    // The translation applies first, then z is flipped for a projection that looks along -z: a
    // point at z = -2000 becomes -(-2000 + 2100) = -100, which is in front of the camera.
    const Platform::Matrix4x4 view = Platform::Matrix4x4::Scale({1, 1, -1}) *
                                     Platform::Matrix4x4::Translate({-position.x, -position.y, -position.z});
    return Platform::GeometryUtility::CalculateFrustumPlanes(Platform::Matrix4x4::Perspective(90, 2, 0.3f, farPlane) *
                                                             view);
}

// Uses the same box test as the linear scan, so the far plane found from this count fits what the
// peer will show.
std::size_t VisibleCount(const std::vector<Item>& items, const FrustumDetector::Planes& planes) {
    std::size_t n = 0;
    for (const auto& item : items)
        n += FrustumDetector::IntersectAABBFrustum(planes, item.m_Center, item.m_Extents) ? 1 : 0;
    return n;
}

// The far plane at which about `fraction` of the entities lie in the frustum.
float FarFor(const std::vector<Item>& items, double fraction) {
    // Bisection between two far planes; it works because pushing the far plane out can add
    // entities but not remove them. Thirty halvings of a 7,990-unit bracket go below the spacing
    // of floats at these distances.
    float lo = 10, hi = 8000;
    for (int i = 0; i < 30; ++i) {
        // The conditional below picks the variable itself, not its value: the first mid is 4005,
        // and it replaces lo if too few entities are visible there, hi otherwise.
        const float mid = (lo + hi) / 2;
        (static_cast<double>(VisibleCount(items, PlanesFor(mid))) < fraction * static_cast<double>(items.size()) ? lo
                                                                                                                 : hi) =
            mid;
    }
    // hi is the end at which the wanted count was reached, or still 8000 if no tried plane reached
    // it.
    return hi;
}

void VisibilityRows(int pairs) {
    constexpr int kEntities = 100000;
    // A fixed seed, so repeated runs with the same standard library place the entities
    // identically.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2000, 2000);
    std::vector<Item> items(kEntities);
    for (auto& item : items) {
        const Vector3 c{coordinate(random), 2, coordinate(random)};
        item.m_Center = c;
        item.m_Extents = {2, 5, 2};
        item.bounds = {c, item.m_Extents};
        item.lod0 = 200 * 200;
        item.lod1 = 600 * 600;
    }
    Foliage::QuadTreeNode<Item> root({0, 0, 0}, {4096, 4096, 4096});
    // The tree receives raw pointers into `items`. The vector got its full size above and must not
    // be resized while the tree is in use, or those pointers would dangle.
    for (auto& item : items)
        root.Insert(&item);
    const Vector3 camera{0, 30, -2100};

    for (double fraction : {0.05, 0.5}) {
        const auto planes = PlanesFor(FarFor(items, fraction));

        Outcome ours, peer;
        Pairs result;
        // The order matters: Trigger decides which entities are shown, and the update step then
        // computes levels for those.
        auto quadtree = [&] {
            root.Trigger(planes);
            root.UpdateVisibleImpl(camera, 0.016f);
        };
        auto scan = [&] {
            for (auto& item : items) {
                item.visible = FrustumDetector::IntersectAABBFrustum(planes, item.m_Center, item.m_Extents);
                if (item.visible)
                    item.level = item.LevelAt(camera);
            }
        };
        // The first pass brings the tree to its steady state. The counter is then zeroed, so
        // `visits` holds the SetVisible calls of one repeated pass with an unchanged camera.
        quadtree();
        Item::s_visits = 0;
        quadtree();
        const long visits = Item::s_visits;
        scan();
        for (int round = 0; round < pairs; ++round) {
            // Both sides write into the same items, so each starts from a cleared state, outside
            // the timer. Without this a pass that skipped an entity would be credited with the
            // other side's result; -1 is a level LevelAt cannot return.
            for (auto& item : items)
                item.visible = false, item.level = -1;
            result.AddOurs(Vorex::Bench::SecondsOf(quadtree));
            // Has to run before the next reset wipes the flags and levels.
            ours = Tally(items);
            for (auto& item : items)
                item.visible = false, item.level = -1;
            result.AddPeer(Vorex::Bench::SecondsOf(scan));
            peer = Tally(items);
        }
        // Compares the outcomes of the last round. A difference is printed and the run goes on.
        if (!(ours == peer))
            std::printf("OUTPUT DIFFERS: %zu shown (levels %ld) against %zu (%ld)\n", ours.shown, ours.levels,
                        peer.shown, peer.levels);
        const long allocations = Vorex::Bench::AllocationsOf(quadtree);
        char what[160];
        // The percentage is the share really shown in the last round, not the fraction asked for:
        // 5,000 shown prints as 5.0%.
        std::snprintf(what, sizeof what, "visibility and level metric, 100,000 entities over 4 km, %.1f%% in view",
                      100.0 * static_cast<double>(ours.shown) / kEntities);
        result.Print(what, "QuadTreeNode", "linear scan, same planes and metric", Pairs::Figure::Throughput, kEntities,
                     "entities");
        std::printf("  entities the quadtree pass touched: %ld of %d\n", visits, kEntities);
        std::printf("  steady frame allocations: %ld (goal 0)\n", allocations);
        std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    }
}

void RequestRow(int pairs) {
    // 500 descriptions, 4 levels and 2 load flags allow 4,000 different requests, so at least
    // 6,000 of the 10,000 repeat an earlier one.
    constexpr int kRequests = 10000, kDescriptions = 500;
    std::vector<std::shared_ptr<Foliage::InstancePrefab>> descriptions;
    for (int i = 0; i < kDescriptions; ++i)
        descriptions.push_back(std::make_shared<Foliage::InstancePrefab>());
    struct Req {
        int description;
        std::uint8_t level;
        bool load;
    };
    std::mt19937 random(11);
    std::vector<Req> frame(kRequests);
    for (auto& r : frame)
        r = {static_cast<int>(random() % kDescriptions), static_cast<std::uint8_t>(random() % 4), random() % 2 == 0};

    auto& system = EntitySystem::Instance();
    system.SetSupportNullRender(true);
    // Both sides report through the same callback into these two counters, so they are copied out
    // and zeroed between sides.
    long calls = 0, levelSum = 0;
    // The count and the sum do not depend on the order of calls, so the two sides may deliver
    // their requests in different orders and still compare equal.
    EntitySystem::instancingPrefabRequestAssetCallback = [&](const std::shared_ptr<Foliage::InstancePrefab>&,
                                                             std::uint8_t level, bool) {
        ++calls;
        levelSum += level;
    };
    auto ours = [&] {
        for (const auto& r : frame)
            system.AssetRequest(descriptions[static_cast<std::size_t>(r.description)], r.level, r.load);
        system.HandleAssets();
    };
    // Lives across frames, but clear() destroys its elements, so the peer inserts all distinct
    // requests anew each frame.
    std::unordered_set<EntitySystem::AssetReq, EntitySystem::AssetReqHash> peerSet;
    auto peer = [&] {
        for (const auto& r : frame)
            peerSet.insert({descriptions[static_cast<std::size_t>(r.description)], r.level, r.load});
        for (const auto& req : peerSet)
            EntitySystem::instancingPrefabRequestAssetCallback(req.asset, req.index, req.request);
        peerSet.clear();
    };
    // One untimed run of each side, so first-use growth of the containers stays out of the
    // measured rounds.
    ours();
    peer();
    Pairs result;
    long oursCalls = 0, oursSum = 0, peerCalls = 0, peerSum = 0;
    for (int round = 0; round < pairs; ++round) {
        calls = levelSum = 0;
        result.AddOurs(Vorex::Bench::SecondsOf(ours));
        oursCalls = calls, oursSum = levelSum;
        calls = levelSum = 0;
        result.AddPeer(Vorex::Bench::SecondsOf(peer));
        peerCalls = calls, peerSum = levelSum;
    }
    if (oursCalls != peerCalls || oursSum != peerSum)
        std::printf("OUTPUT DIFFERS: %ld calls (levels %ld) against %ld (%ld)\n", oursCalls, oursSum, peerCalls,
                    peerSum);
    const long allocations = Vorex::Bench::AllocationsOf(ours);
    // Throughput is counted over all 10,000 requests, repeats included, while the label gives the
    // number that reached the callback.
    result.Print("level requests, 10,000 a frame (" + std::to_string(oursCalls) + " distinct) to the callback",
                 "EntitySystem request set", "std::unordered_set, same hash", Pairs::Figure::Throughput, kRequests,
                 "requests");
    std::printf("  steady frame allocations: %ld (goal 0)\n", allocations);
    std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    // The callback is a static member and captures locals of this function by reference, so it
    // must be dropped before they go out of scope.
    EntitySystem::instancingPrefabRequestAssetCallback = nullptr;
}

} // namespace

int main() {
    // Constructed before the rows and destroyed after them, so the engine exists for everything
    // they create.
    Platform::Engine engine;
    const int pairs = Vorex::Bench::PairCount(21);
    VisibilityRows(pairs);
    RequestRow(pairs);
    return 0;
}
