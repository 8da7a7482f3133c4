/*
 * Runs the quad tree with a small item type that counts the calls it receives. Insert picks a node
 * by position and size, Trigger tests nodes and items against the frustum planes and stores their
 * visibility, and the update calls then act on it. UpdateVisibleImpl therefore depends on an
 * earlier Trigger, while UpdateImplAll reaches hidden items too.
 */
#include "foliage/entities/QuadTreeNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foliage/entities/tests/EntityFixture.h"
#include "foliage/runtime/FrustumDetector.h"

namespace Foliage {
namespace {

using Platform::Vector3;

// Supplies the members the tree template uses. Items live on the stack of each test, so Recycle
// only counts and must not free anything.
struct Item {
    Item(Vector3 center, Vector3 extents) : bounds{center, extents}, m_Center(center), m_Extents(extents) {}
    // Visibility from the frustum and the game logic flag are separate; both must be true before
    // the item counts as shown.
    bool IsShow() const { return visible && logic; }
    void SetVisible(bool value) { visible = value; }
    void UpdateImpl(Vector3 /*camera*/, Vector3 compute, float /*dt*/, bool /*force*/) {
        ++updates;
        lastCompute = compute;
    }
    void OnAwake() { ++awakes; }
    void SetDirty() { ++dirty; }
    void Recycle() { ++recycled; }

    Platform::Bounds bounds;
    Vector3 m_Center, m_Extents;
    bool visible = false, logic = true;
    int awakes = 0, updates = 0, dirty = 0, recycled = 0;
    Vector3 lastCompute{};
};

using Node = QuadTreeNode<Item>;

// The camera of the fixture sits at the origin looking down +z.
class QuadTreeNodeTest : public EntityFixture {
protected:
    FrustumDetector::Planes CameraPlanes() {
        // Forced on each call, so that the planes follow a camera the test has just turned.
        FrustumDetector::Instance().m_ForceUpdate = true;
        FrustumDetector::Instance().Update();
        return FrustumDetector::Instance().GetPlanes();
    }
    // The second vector is the full size, not the half size: the root covers x and z from -512 to
    // 512.
    Node root{{0, 0, 0}, {1024, 1024, 1024}};
};

TEST_F(QuadTreeNodeTest, SmallItemsSinkToLeavesOfNominalSize32) {
    Item item({100, 0, 100}, {0.5f, 0.5f, 0.5f});
    Node* node = root.Insert(&item);
    // 1024 -> 512 -> 256 -> 128 -> 64 -> 32: the node of size 64 still splits, the one of 32 is a leaf.
    EXPECT_FLOAT_EQ(32, node->m_Extents.x);
    EXPECT_FLOAT_EQ(1024, node->m_Extents.y); // y is never halved
    EXPECT_FLOAT_EQ(5, node->m_Center.y);     // one unit higher per level
    EXPECT_EQ((Vector3{16, 1024, 16}), node->m_HalfSize);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(nullptr, node->Child(slot));
    EXPECT_EQ(1, item.awakes);
    EXPECT_EQ(node, root.Insert(&item)); // once per node: no second awake
    EXPECT_EQ(1, item.awakes);
    // Children are created only where an item goes, so the opposite quadrant stays empty.
    EXPECT_EQ(nullptr, root.Child(0));
    ASSERT_NE(nullptr, root.Child(3)); // (+x, +z)
    EXPECT_EQ((Vector3{256, 1, 256}), root.Child(3)->m_Center);
}

TEST_F(QuadTreeNodeTest, StraddlersStayAndOnlyExistingChildrenTakeLooselyHeldItems) {
    Item straddler({0, 0, 256}, {2, 1, 2}); // across x = 0
    EXPECT_EQ(&root, root.Insert(&straddler));

    Item inside({256, 0, 256}, {1, 1, 1});
    Node* deep = root.Insert(&inside);
    ASSERT_NE(nullptr, root.Child(3));
    EXPECT_NE(&root, deep);
    // It spans x from -3 to 1 and so crosses the border at x = 0, as the straddler did. The
    // straddler stayed in the root because child 3 did not exist yet.
    Item second({-1, 0, 250}, {2, 1, 2}); // outside every nominal child box, inside child 3's loose box
    EXPECT_EQ(root.Child(3), root.Insert(&second));
    EXPECT_EQ(nullptr, root.Child(1)); // no new child for it
}

TEST_F(QuadTreeNodeTest, HiddenSubtreesHideTheirItemsAndTheUpdatesFollowVisibility) {
    Item ahead({0, 0, 50}, {1, 1, 1});
    Item behind({-300, 0, -300}, {1, 1, 1});
    Item offside({300, 0, 50}, {1, 1, 1}); // in a visible node, outside the frustum itself
    Item hiddenByLogic({2, 0, 60}, {1, 1, 1});
    hiddenByLogic.logic = false;
    for (Item* item : {&ahead, &offside, &hiddenByLogic})
        root.Insert(item);
    Node* behindNode = root.Insert(&behind);
    // The item behind is made visible first, so that the later check proves it was hidden and not
    // merely never shown.
    cameraTransform->SetRotation(Platform::Quaternion::AngleAxis(225, {0, 1, 0})); // facing (-x, -z)
    root.Trigger(CameraPlanes());
    ASSERT_TRUE(behind.visible);
    cameraTransform->SetRotation(Platform::Quaternion::Identity());

    root.Trigger(CameraPlanes());
    EXPECT_TRUE(ahead.visible);
    EXPECT_FALSE(behind.visible);
    EXPECT_FALSE(offside.visible);
    EXPECT_TRUE(hiddenByLogic.visible);
    EXPECT_FALSE(behindNode->m_IsVisible); // a leaf wholly behind the camera
    EXPECT_TRUE(root.m_IsVisible);

    root.UpdateVisibleImpl({0, 0, 0}, 0.1f);
    EXPECT_EQ(1, ahead.updates);
    EXPECT_EQ(0, hiddenByLogic.updates); // in the frustum but hidden by game logic
    EXPECT_EQ(0, behind.updates);

    // Visibility plays no part in this call, and its second position is the one handed to the
    // items as the compute position.
    root.UpdateImplAll({0, 0, 0}, {7, 0, 7}, 0.1f);
    for (Item* item : {&behind, &offside, &hiddenByLogic})
        EXPECT_EQ(1, item->updates);
    EXPECT_EQ((Vector3{7, 0, 7}), behind.lastCompute);

    root.SetEntityDirty();
    for (Item* item : {&ahead, &behind, &offside, &hiddenByLogic})
        EXPECT_EQ(1, item->dirty);
}

TEST_F(QuadTreeNodeTest, BusyNodeIsSkippedForOneUpdate) {
    Item item({0, 0, 50}, {2, 1, 2}); // straddles x = 0: held by the root
    ASSERT_EQ(&root, root.Insert(&item));
    root.Trigger(CameraPlanes());
    std::atomic<bool> held{false}, release{false};
    // The lock is held on another thread while this one updates. The updates must skip the node
    // and not wait, because release is set only after they return; waiting would hang the test.
    std::thread holder([&] {
        std::lock_guard lock(root.ItemLock());
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // Without this wait the updates could run before the lock is taken.
    while (!held)
        std::this_thread::yield();
    root.UpdateVisibleImpl({0, 0, 0}, 0.1f);
    root.UpdateImplAll({0, 0, 0}, {0, 0, 0}, 0.1f);
    EXPECT_EQ(0, item.updates);
    release = true;
    holder.join();
    // Skipping has no lasting effect: the next update finds the lock free and reaches the item.
    root.UpdateVisibleImpl({0, 0, 0}, 0.1f);
    EXPECT_EQ(1, item.updates);
}

TEST_F(QuadTreeNodeTest, ShadowPassVisitsItemsInsideThePlanesAndClearRecyclesAll) {
    Item ahead({10, 0, 50}, {1, 1, 1});
    Item behind({10, 0, -50}, {1, 1, 1});
    root.Insert(&ahead);
    root.Insert(&behind);
    std::vector<Item*> seen;
    // The callback form reports the items inside the planes, so the one behind the camera is left
    // out.
    root.Trigger(CameraPlanes(), [&](Item* item) { seen.push_back(item); });
    EXPECT_EQ(std::vector<Item*>{&ahead}, seen);

    root.Clear();
    EXPECT_EQ(1, ahead.recycled);
    EXPECT_EQ(1, behind.recycled);
    EXPECT_EQ(nullptr, root.Child(3));
    EXPECT_EQ(0u, root.ItemCount());
}

} // namespace
} // namespace Foliage
