#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/culling/Frustum.h"
#include "engine/culling/QuadTreeNode.h"
#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace {

using namespace ElvoraEngine;
using Platform::Vector3;

void ExpectPlane(const Platform::Plane& plane, Vector3 normal, float distance) {
    EXPECT_NEAR(normal.x, plane.normal.x, 1e-5f);
    EXPECT_NEAR(normal.y, plane.normal.y, 1e-5f);
    EXPECT_NEAR(normal.z, plane.normal.z, 1e-5f);
    EXPECT_NEAR(distance, plane.distance, 1e-3f);
}

TEST(Frustum, PlanesOfAKnownProjectionMatchTheHandComputedOnes) {
    // 90 degrees, square, near 1, far 100, looking down -z from the origin.
    const Frustum frustum(Platform::Matrix4x4::Perspective(90, 1, 1, 100));
    const float s = std::sqrt(0.5f);
    ExpectPlane(frustum[0], {s, 0, -s}, 0);  // left: r3 + r0 = (1, 0, -1, 0)
    ExpectPlane(frustum[1], {-s, 0, -s}, 0); // right
    ExpectPlane(frustum[2], {0, s, -s}, 0);  // bottom
    ExpectPlane(frustum[3], {0, -s, -s}, 0); // top
    ExpectPlane(frustum[4], {0, 0, -1}, -1); // near: z <= -1
    ExpectPlane(frustum[5], {0, 0, 1}, 100); // far: z >= -100
    EXPECT_THROW(frustum[6], std::out_of_range);
    try {
        (void)frustum[-1];
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("Invalid Plane index!", e.what());
    }

    EXPECT_TRUE(FrustumDetector::IntersectAABBFrustum(frustum, {0, 0, -50}, {1, 1, 1}));
    EXPECT_TRUE(FrustumDetector::IntersectAABBFrustum(frustum, {0, 0, -100}, {1, 1, 1})); // straddles far
    EXPECT_FALSE(FrustumDetector::IntersectAABBFrustum(frustum, {0, 0, 5}, {1, 1, 1}));   // behind
    EXPECT_FALSE(FrustumDetector::IntersectAABBFrustum(frustum, {60, 0, -50}, {1, 1, 1}));
    EXPECT_TRUE(FrustumDetector::Intersect_Sphere_AABB({0, 0, 0}, 1, {1, 0, 0}, {2, 1, 1}));
    EXPECT_FALSE(FrustumDetector::Intersect_Sphere_AABB({0, 0, 0}, 0.99f, {1, 0, 0}, {2, 1, 1}));
}

struct Item : IQuadTreeItem {
    Item(Vector3 min, Vector3 max) { m_Bounds.SetMinMax(min, max); }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void OnAwake() override { ++awakened; }
    void Recycle() override { ++recycled; }
    bool visible = true;
    int awakened = 0;
    int recycled = 0;
};

using Node = QuadTreeNode<Item>;

Node World2048() {
    return Node({0, 0, 0}, {2048, 4096, 2048});
}

TEST(QuadTreeNode, A2048WideWorldSplitsDownToNodesOfSize32) {
    Node root = World2048();
    EXPECT_EQ(1024, root.m_HalfSize.x);
    Item small({1, 0, 1}, {2, 1, 2});
    Node* leaf = root.Insert(&small);
    EXPECT_EQ(32, leaf->m_Extents.x);  // the child of the size-64 node (half-size 32 still splits)
    EXPECT_EQ(16, leaf->m_HalfSize.x); // below 32: a leaf
    EXPECT_EQ(6, leaf->m_Center.y);    // six levels down, one unit higher each
    EXPECT_EQ(1, small.awakened);

    // Inserting again, into the node that holds it or from the root: the same node, listed once, not woken again.
    EXPECT_EQ(leaf, leaf->Insert(&small));
    EXPECT_EQ(leaf, root.Insert(&small));
    EXPECT_EQ(1u, leaf->m_ItemList.size());
    EXPECT_EQ(1, small.awakened);

    root.Remove(&small);
    EXPECT_TRUE(leaf->m_ItemList.empty());
    EXPECT_EQ(1, small.recycled);
}

TEST(QuadTreeNode, ItemsGoIntoNewChildrenOnlyWhenTheyFitTheCell) {
    Node root = World2048();
    // Exactly slot 0's cell (x and z from -1024 to 0): a new child, too big for any grandchild cell.
    Item cell({-1024, -100, -1024}, {0, 100, 0});
    Node* taken = root.Insert(&cell);
    ASSERT_EQ(root.Child(0), taken);
    EXPECT_EQ(-512, taken->m_Center.x);
    EXPECT_EQ(1, taken->m_Center.y);

    // Across the border x = 0 by less than half a cell, where no child's box reaches: the root keeps it...
    Item straddler({-100, 0, -300}, {50, 1, -200});
    Item straddlerToo({-100, 0, 600}, {50, 1, 700});
    EXPECT_EQ(&root, root.Insert(&straddlerToo)); // past every existing box, in no cell
    // ...but slot 0 exists, and its loose box (x to 512) holds it.
    EXPECT_EQ(root.Child(0), root.Insert(&straddler));
}

TEST(QuadTreeNode, ANodeOutsideTheFrustumHidesItsWholeSubtree) {
    Node root = World2048();
    Item inner({-900, 0, -900}, {-899, 1, -899}); // deep in slot 0
    Item near({10, 0, -60}, {12, 2, -58});        // in front of a camera at the origin looking down -z
    root.Insert(&inner);
    root.Insert(&near);
    const Frustum view(Platform::Matrix4x4::Perspective(60, 1, 0.3f, 200));
    root.Trigger(view);
    EXPECT_TRUE(near.visible);
    EXPECT_FALSE(inner.visible);

    // An item whose own box has moved into view still hides with its node.
    auto* innerNode = static_cast<Node*>(inner.m_QuadTreeNode);
    inner.m_Bounds = near.m_Bounds;
    inner.visible = true;
    root.Trigger(view);
    EXPECT_FALSE(innerNode->m_IsVisible);
    EXPECT_FALSE(inner.visible);

    // The shadow pass reports the items in view and hides nothing.
    std::vector<Item*> seen;
    near.visible = false;
    root.Trigger(view.Planes(), [&](Item* item) { seen.push_back(item); });
    EXPECT_EQ((std::vector<Item*>{&near}), seen);
    EXPECT_FALSE(near.visible);

    root.Clear();
    EXPECT_EQ(1, near.recycled);
    EXPECT_EQ(1, inner.recycled);
    EXPECT_EQ(nullptr, root.Child(0));
}

// An item that lets the tree keep its box and culling flag beside the lists, counting the calls it gets.
struct MirroredItem : Item {
    static constexpr bool kTreeOwnsCullingVisibility = true;
    using Item::Item;
    void SetVisible(bool v) override {
        ++calls;
        visible = v;
    }
    bool CullingVisible() const { return visible; }
    int calls = 0;
};

TEST(QuadTreeNode, MirroredItemsEndEachCullAsPlainItemsDoAndAreCalledOnlyOnAChange) {
    // The same boxes in a plain tree and a mirrored one, through turning views, removals and late inserts.
    Node plain = World2048();
    QuadTreeNode<MirroredItem> mirrored({0, 0, 0}, {2048, 4096, 2048});
    std::vector<std::unique_ptr<Item>> plainItems;
    std::vector<std::unique_ptr<MirroredItem>> mirroredItems;
    auto add = [&](Vector3 min) {
        plainItems.push_back(std::make_unique<Item>(min, min + Vector3{3, 2, 3}));
        mirroredItems.push_back(std::make_unique<MirroredItem>(min, min + Vector3{3, 2, 3}));
        mirroredItems.back()->visible = false; // as an entity comes from its pool
        plain.Insert(plainItems.back().get());
        mirrored.Insert(mirroredItems.back().get());
    };
    for (int i = 0; i < 400; ++i)
        add({static_cast<float>(i % 20) * 90 - 900, 0, static_cast<float>(i / 20) * 90 - 900});
    const auto view = [](float degrees) {
        return Frustum(Platform::Matrix4x4::Perspective(60, 1.5f, 0.3f, 700) *
                       Platform::Matrix4x4::Rotate(Platform::Quaternion::AngleAxis(degrees, {0, 1, 0})));
    };
    for (int step = 0; step < 12; ++step) {
        if (step == 4)
            for (std::size_t i = 0; i < plainItems.size(); i += 7) {
                plain.Remove(plainItems[i].get());
                mirrored.Remove(mirroredItems[i].get());
            }
        if (step == 8)
            add({5, 0, -200}); // into a node that may be hidden
        const Frustum frustum = view(static_cast<float>(step % 6) * 60);
        plain.Trigger(frustum);
        for (auto& item : mirroredItems)
            item->calls = 0;
        std::vector<bool> before;
        for (auto& item : mirroredItems)
            before.push_back(item->visible);
        mirrored.Trigger(frustum);
        for (std::size_t i = 0; i < plainItems.size(); ++i) {
            if (!mirroredItems[i]->m_QuadTreeNode)
                continue;
            ASSERT_EQ(plainItems[i]->visible, mirroredItems[i]->visible) << "item " << i << " at step " << step;
            EXPECT_EQ(before[i] != mirroredItems[i]->visible ? 1 : 0, mirroredItems[i]->calls);
        }
    }
}

TEST(QuadTreeNode, DenseMirroredItemsEndEveryViewAsPlainItemsDo) {
    // Many boxes of mixed sizes per node, so that frustum planes pass close by the edges of the box around a
    // node's items, under views from inside the crowd at every yaw and pitch.
    Node plain = World2048();
    QuadTreeNode<MirroredItem> mirrored({0, 0, 0}, {2048, 4096, 2048});
    std::vector<std::unique_ptr<Item>> plainItems;
    std::vector<std::unique_ptr<MirroredItem>> mirroredItems;
    std::uint32_t seed = 11;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 3000; ++i) {
        const Vector3 min{next() * 600 - 300, next() * 40 - 20, next() * 600 - 300};
        const Vector3 max = min + Vector3{0.2f + next() * 3, 0.2f + next() * 3, 0.2f + next() * 3};
        plainItems.push_back(std::make_unique<Item>(min, max));
        mirroredItems.push_back(std::make_unique<MirroredItem>(min, max));
        mirroredItems.back()->visible = false;
        plain.Insert(plainItems.back().get());
        mirrored.Insert(mirroredItems.back().get());
    }
    for (int view = 0; view < 400; ++view) {
        const Vector3 at{next() * 500 - 250, next() * 30 - 15, next() * 500 - 250};
        const auto turn = Platform::Quaternion::AngleAxis(next() * 360, {0, 1, 0}) *
                          Platform::Quaternion::AngleAxis(next() * 120 - 60, {1, 0, 0});
        const Frustum frustum(Platform::Matrix4x4::Perspective(30 + next() * 60, 1.5f, 0.3f, 20 + next() * 300) *
                              Platform::Matrix4x4::Rotate(turn) * Platform::Matrix4x4::Translate(at * -1.0f));
        plain.Trigger(frustum);
        mirrored.Trigger(frustum);
        for (std::size_t i = 0; i < plainItems.size(); ++i)
            ASSERT_EQ(plainItems[i]->visible, mirroredItems[i]->visible) << "item " << i << " in view " << view;
    }
}

// A mirrored item that logs each culling call it gets, by its place in the order of insertion.
struct LoggedItem : MirroredItem {
    LoggedItem(Vector3 min, Vector3 max, int id, std::vector<int>* log) : MirroredItem(min, max), id(id), log(log) {}
    void SetVisible(bool v) override {
        log->push_back(id);
        MirroredItem::SetVisible(v);
    }
    int id;
    std::vector<int>* log;
};

TEST(QuadTreeNode, ABigNodeEndsEveryViewAsPlainItemsDoAndCallsItsItemsInListOrder) {
    // One leaf (half-size below 32) holds every item, so views cut through its crowd from inside and out; items
    // leave and come between views. Each walk calls exactly the items whose flag changed, in the list's order.
    Node plain({0, 0, 0}, {60, 4096, 60});
    QuadTreeNode<LoggedItem> logged({0, 0, 0}, {60, 4096, 60});
    std::vector<std::unique_ptr<Item>> plainItems;
    std::vector<std::unique_ptr<LoggedItem>> loggedItems;
    std::vector<int> log;
    std::uint32_t seed = 5;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    auto add = [&] {
        const Vector3 min{next() * 120 - 60, next() * 20 - 10, next() * 120 - 60};
        const Vector3 max = min + Vector3{0.2f + next() * 4, 0.2f + next() * 4, 0.2f + next() * 4};
        plainItems.push_back(std::make_unique<Item>(min, max));
        loggedItems.push_back(std::make_unique<LoggedItem>(min, max, static_cast<int>(loggedItems.size()), &log));
        loggedItems.back()->visible = false;
        plain.Insert(plainItems.back().get());
        logged.Insert(loggedItems.back().get());
    };
    for (int i = 0; i < 3000; ++i)
        add();
    ASSERT_EQ(3000u, logged.m_ItemList.size());
    const auto lookFrom = [](Vector3 at, float yaw, float pitch, float fov, float far) {
        const auto turn =
            Platform::Quaternion::AngleAxis(yaw, {0, 1, 0}) * Platform::Quaternion::AngleAxis(pitch, {1, 0, 0});
        return Frustum(Platform::Matrix4x4::Perspective(fov, 1.5f, 0.3f, far) * Platform::Matrix4x4::Rotate(turn) *
                       Platform::Matrix4x4::Translate(at * -1.0f));
    };
    for (int view = 0; view < 300; ++view) {
        if (view % 50 == 25)
            for (std::size_t i = static_cast<std::size_t>(view); i < plainItems.size(); i += 9)
                if (loggedItems[i]->m_QuadTreeNode) {
                    plain.Remove(plainItems[i].get());
                    logged.Remove(loggedItems[i].get());
                }
        if (view % 50 == 40)
            for (int i = 0; i < 40; ++i)
                add();
        Frustum frustum;
        switch (view % 10) {
        case 3: // from far off, the whole crowd inside
            frustum = lookFrom({0, 0, 400}, 0, 0, 60, 1000);
            break;
        case 6: // looking away: the node hides
            frustum = lookFrom({0, 0, 400}, 180, 0, 60, 100);
            break;
        default:
            frustum = lookFrom({next() * 100 - 50, next() * 20 - 10, next() * 100 - 50}, next() * 360,
                               next() * 120 - 60, 30 + next() * 60, 10 + next() * 150);
        }
        std::vector<bool> before;
        for (auto& item : loggedItems)
            before.push_back(item->visible);
        log.clear();
        plain.Trigger(frustum);
        logged.Trigger(frustum);
        std::vector<int> changed;
        for (std::size_t i = 0; i < plainItems.size(); ++i) {
            if (!loggedItems[i]->m_QuadTreeNode)
                continue;
            ASSERT_EQ(plainItems[i]->visible, loggedItems[i]->visible) << "item " << i << " in view " << view;
            if (before[i] != loggedItems[i]->visible)
                changed.push_back(static_cast<int>(i));
        }
        ASSERT_EQ(changed, log) << "in view " << view;
    }
}

TEST(FrustumDetector, ReportsOnlyMovesAndTurnsBeyondTheTolerances) {
    Platform::Engine engine;
    auto object = Platform::SceneObject::Create("Main Camera");
    object->SetTag(Platform::Camera::kMainCameraTag);
    auto camera = object->AddComponent<Platform::Camera>();
    camera->SetFieldOfView(90);
    Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
    FrustumDetector detector;
    EXPECT_FLOAT_EQ(0.57735026f, detector.HalfAngle());

    auto t = object->GetTransform();
    t->SetPosition({1, 2, 3});
    EXPECT_TRUE(detector.Update());
    EXPECT_NEAR(1.0f, detector.HalfAngle(), 1e-6f);
    EXPECT_EQ((Vector3{1, 2, 3}), detector.Position());
    EXPECT_EQ(camera->CullingMatrix(), detector.WorldToProjectionMatrix());
    EXPECT_FALSE(detector.Update());

    t->SetPosition({1, 2, 3.000001f}); // within the tolerance: no change reported, the position still follows
    EXPECT_FALSE(detector.Update());
    EXPECT_EQ(3.000001f, detector.Position().z);
    t->SetPosition({1, 2, 3.01f});
    EXPECT_TRUE(detector.Update());

    const Platform::Quaternion q = Platform::Quaternion::AngleAxis(30, {0, 1, 0});
    t->SetRotation(q);
    EXPECT_TRUE(detector.Update());
    EXPECT_FALSE(detector.Update());
    t->SetRotation({-q.x, -q.y, -q.z, -q.w}); // the same turn, negated: reported
    EXPECT_TRUE(detector.Update());

    Platform::Object::DestroyImmediate(object);
    Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
    FrustumDetector none;
    EXPECT_FALSE(none.Update());
}

} // namespace
