// Rotation in the transform hierarchy: points go through scale, rotation and position of every level, the world
// rotation is the product up to the root, and reparenting keeps what it says it keeps.
#include <gtest/gtest.h>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace Platform;
using namespace Platform::Testing;

using TransformRotation = EngineTest;

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Equal rotations: q and -q name the same one.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, kTolerance);
}

} // namespace

TEST_F(TransformRotation, ChildPointsTurnWithTheParent) {
    auto parent = SceneObject::Create("Parent")->GetTransform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    parent->SetLocalScale({2, 2, 2});
    auto child = SceneObject::Create("Child")->GetTransform();
    child->SetParent(parent, false);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));

    // (1,0,0) scaled to (2,0,0), turned a quarter about z to (0,2,0), moved by (10,0,0).
    ExpectNear(child->GetPosition(), {10, 2, 0});
    ExpectSameRotation(child->GetRotation(), Quaternion::AngleAxis(180, {0, 0, 1}));
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, -1, 2})), {3, -1, 2});

    // Setting world values writes the local ones that give them.
    child->SetPosition({10, 0, 4});
    ExpectNear(child->GetLocalPosition(), {0, 0, 2});
    child->SetRotation(Quaternion::Identity());
    ExpectSameRotation(child->GetLocalRotation(), Quaternion::AngleAxis(-90, {0, 0, 1}));
}

TEST_F(TransformRotation, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    auto parent = SceneObject::Create("Parent")->GetTransform();
    parent->SetLocalPosition({0, 5, 0});
    parent->SetLocalRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
    auto kept = SceneObject::Create("Kept")->GetTransform();
    kept->SetLocalPosition({1, 2, 3});
    kept->SetLocalRotation(Quaternion::AngleAxis(30, {1, 0, 0}));
    kept->SetParent(parent, true);
    ExpectNear(kept->GetPosition(), {1, 2, 3});
    ExpectSameRotation(kept->GetRotation(), Quaternion::AngleAxis(30, {1, 0, 0}));

    auto local = SceneObject::Create("Local")->GetTransform();
    local->SetLocalPosition({1, 0, 0});
    local->SetParent(parent, false);
    ExpectNear(local->GetLocalPosition(), {1, 0, 0});
    ExpectNear(local->GetPosition(), {0, 5, -1}); // a quarter turn about y takes x to -z
}

TEST_F(TransformRotation, CopiesKeepTheLocalRotation) {
    auto templ = SceneObject::Create("Template");
    templ->GetTransform()->SetLocalRotation(Quaternion::AngleAxis(45, {0, 1, 0}));
    auto copy = Object::Instantiate(templ);
    EXPECT_EQ(copy->GetTransform()->GetLocalRotation(), templ->GetTransform()->GetLocalRotation());
}

TEST_F(TransformRotation, EulerAnglesAreAnotherViewOfTheLocalRotation) {
    auto object = SceneObject::Create("o");
    Transform& t = *object->GetTransform();
    // z first, then x, then y: a quarter turn about z takes x to y.
    t.SetLocalEulerAngles({0, 0, 90});
    ExpectNear(t.GetLocalRotation() * Vector3{1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(t.GetLocalEulerAngles(), (Vector3{0, 0, 90})); // read back as set

    // Set as a rotation, the angles are read off it.
    const Quaternion q = Quaternion::AngleAxis(45, {0, 1, 0}) * Quaternion::AngleAxis(30, {1, 0, 0}) *
                         Quaternion::AngleAxis(60, {0, 0, 1});
    t.SetLocalRotation(q);
    const Vector3 angles = t.GetLocalEulerAngles();
    ExpectNear(angles, {30, 45, 60});
    t.SetLocalEulerAngles(angles);
    ExpectSameRotation(t.GetLocalRotation(), q);
}

TEST_F(TransformRotation, LookAtPointsForwardAtTheTargetWithTheWorldUp) {
    struct Case {
        Vector3 from, to;
    };
    for (const Case c : {Case{{0, 0, 0}, {0, 0, 5}}, Case{{1, 5, 1}, {1, 0, 6}}, Case{{0, 0, 0}, {-3, 0, 0}},
                         Case{{2, 2, 2}, {-1, 4, 7}}, Case{{0, 0, 0}, {0, 0, -2}}}) {
        auto object = SceneObject::Create("eye");
        auto t = object->GetTransform();
        t->SetPosition(c.from);
        t->LookAt(c.to);
        Vector3 d{c.to.x - c.from.x, c.to.y - c.from.y, c.to.z - c.from.z};
        const float length = d.Magnitude();
        ExpectNear(t->Forward(), {d.x / length, d.y / length, d.z / length});
        // The right side stays level: no roll.
        EXPECT_NEAR((t->GetRotation() * Vector3{1, 0, 0}).y, 0.0f, kTolerance);
        EXPECT_GT((t->GetRotation() * Vector3{0, 1, 0}).y, 0.0f);
    }
    auto object = SceneObject::Create("still");
    object->GetTransform()->LookAt(object->GetTransform()->GetPosition());
    ExpectSameRotation(object->GetTransform()->GetRotation(), Quaternion::Identity());
}

// TRS is written out for speed: it must equal the product of its three factors, element for element.
TEST(Matrix4x4TRS, EqualsTranslateTimesRotateTimesScale) {
    struct Case {
        Vector3 t;
        float degrees;
        Vector3 axis;
        Vector3 s;
    };
    for (const Case c :
         {Case{{0, 0, 0}, 0, {0, 1, 0}, {1, 1, 1}}, Case{{3, -2, 7.5f}, 45, {0.3f, 0.8f, 0.5f}, {1, 1, 1}},
          Case{{-1e4f, 0.25f, 9}, -170, {1, 0, 0}, {2, 0.5f, -3}}, Case{{1, 2, 3}, 90, {0, 0, 1}, {0, 1, 1}}}) {
        const Quaternion q = Quaternion::AngleAxis(c.degrees, c.axis);
        const Matrix4x4 product = Matrix4x4::Translate(c.t) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.s);
        EXPECT_EQ(Matrix4x4::TRS(c.t, q, c.s), product) << c.t.x << " " << c.degrees << " " << c.s.z;
    }
}
