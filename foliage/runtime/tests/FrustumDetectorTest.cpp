/*
 * Checks FrustumDetector against planes built independently with glm, then pins down its edge
 * cases by hand-made planes and spheres. The fixture supplies a tagged camera whose transform the
 * tests move and turn; Update has to run before planes or box answers are compared, and its result
 * tells whether the planes were recomputed. The sphere tests use static functions and need no
 * camera, and the last test covers the case of having none.
 */
#include "foliage/runtime/FrustumDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Platform::Vector3;

class FrustumDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        auto object = Platform::SceneObject::Create("viewer");
        object->SetTag(Platform::Camera::kMainCameraTag);
        camera = object->AddComponent<Platform::Camera>();
        // The half-angle check in the first test repeats this 70, so the two have to change
        // together.
        camera->SetFieldOfView(70);
        transform = object->GetTransform();
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    Platform::Engine engine;
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<Platform::Transform> transform;
    FrustumDetector& detector = FrustumDetector::Instance();
};

// The reference: planes of glm's projection times view (Gribb-Hartmann: left, right, bottom, top, near, far),
// normalised, for a camera at `position` looking down +z (its view space looks down -z).
std::array<glm::vec4, 6> GlmPlanes(const Platform::Camera& camera, Vector3 position) {
    const Platform::Rect pixels = camera.PixelRect();
    const float aspect = pixels.height == 0 ? 1 : pixels.width / pixels.height;
    const glm::mat4 projection =
        glm::perspective(glm::radians(camera.FieldOfView()), aspect, camera.NearClipPlane(), camera.FarClipPlane());
    // The z flip turns +z into glm's forward direction: from the origin, a point at z = 10 gets
    // view z = -10. No rotation enters, so the reference holds only for an unturned camera.
    const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3{1, 1, -1}) *
                           glm::translate(glm::mat4(1), -glm::vec3{position.x, position.y, position.z});
    // glm indexes columns; after the transpose m[i] is row i of the clip matrix. Row 3 plus row 0
    // then reads w + x >= 0, the left plane. The near plane as row 3 plus row 2 relies on glm's
    // default depth range of -1 to 1.
    const glm::mat4 m = glm::transpose(projection * view);
    std::array<glm::vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // Dividing all four components by the normal's length makes w a distance in world units,
    // comparable with the detector's.
    for (auto& p : planes)
        p /= glm::length(glm::vec3(p));
    return planes;
}

TEST_F(FrustumDetectorTest, PlanesMatchTheReferenceAndAreKeptWhileTheCameraStaysStill) {
    transform->SetPosition({3, 2, -5});
    EXPECT_TRUE(detector.Update()); // the first update with a camera always recomputes
    // The factor turns degrees into radians: HalfAngle is the tangent of 35 degrees, about 0.7,
    // not an angle.
    EXPECT_NEAR(std::tan(70 * 0.017453292f * 0.5f), detector.HalfAngle(), 1e-6);
    const auto planes = detector.GetPlanes();
    const auto reference = GlmPlanes(*camera, {3, 2, -5});
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(reference[i].x, planes[i].normal.x, 1e-4) << "plane " << i;
        EXPECT_NEAR(reference[i].y, planes[i].normal.y, 1e-4) << "plane " << i;
        EXPECT_NEAR(reference[i].z, planes[i].normal.z, 1e-4) << "plane " << i;
        // The distance is not bounded by 1 as the normal's components are, so its rounding error
        // can be larger and the tolerance is wider.
        EXPECT_NEAR(reference[i].w, planes[i].distance, 1e-2) << "plane " << i;
    }

    transform->SetPosition({3, 2, -5 + 5e-6f}); // squared distance below 1e-10
    EXPECT_FALSE(detector.Update());
    // Float equality allows 4 steps, about 2e-6 at this size, so a position left at -5 would fail.
    EXPECT_FLOAT_EQ(-5 + 5e-6f, detector.Position().z); // the position is read all the same
    // The camera has not moved since the last call, so the flag alone causes this recomputation,
    // and Update clears it.
    detector.m_ForceUpdate = true;
    EXPECT_TRUE(detector.Update());
    EXPECT_FALSE(detector.m_ForceUpdate);
    // A move of about 0.01 gives a squared distance near 1e-4, well over the limit.
    transform->SetPosition({3, 2, -4.99f});
    EXPECT_TRUE(detector.Update());
    transform->SetRotation(Platform::Quaternion::AngleAxis(1, {0, 1, 0}));
    EXPECT_TRUE(detector.Update()); // turned
    EXPECT_FALSE(detector.Update());
}

TEST_F(FrustumDetectorTest, BoxesAgreeWithTheReferenceAndATouchingBoxIsInside) {
    ASSERT_TRUE(detector.Update());
    const auto reference = GlmPlanes(*camera, {0, 0, 0});
    int checked = 0;
    // 17 values of x times 21 of z make 357 boxes, reaching from behind the camera into the
    // distance.
    for (float x = -60; x <= 60; x += 7.5f)
        for (float z = -20; z <= 1100; z += 55) {
            const Vector3 center{x, 1, z}, extent{2, 2, 2};
            // A box is outside once it lies wholly behind one plane. The factor 2 is the extent:
            // its reach along a normal of (1, 0, 0) is 2, so a centre at -3 gives -1 and fails.
            bool expected = true;
            for (const auto& p : reference)
                if (glm::dot(glm::vec3(p), glm::vec3{x, 1, z}) + p.w +
                        2 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) <
                    -1e-3f)
                    expected = false;
            // The distance of the box from just touching its nearest plane. Skipping below 1e-2
            // also keeps the 1e-3 slack above from deciding a compared case.
            const float margin = [&] {
                float least = std::numeric_limits<float>::max();
                for (const auto& p : reference)
                    least = std::min(least, std::fabs(glm::dot(glm::vec3(p), glm::vec3{x, 1, z}) + p.w +
                                                      2 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z))));
                return least;
            }();
            if (margin < 1e-2f)
                continue; // too near a plane for two float paths to agree
            EXPECT_EQ(expected, detector.IntersectAABBFrustum(center, extent)) << x << ", " << z;
            EXPECT_EQ(expected, detector.Intersects(Platform::Bounds{center, extent})) << x << ", " << z;
            ++checked;
        }
    // Keeps the test from passing with most of the grid skipped.
    EXPECT_GT(checked, 200);

    // A plane through the origin facing +x: a box whose far side lies on it touches and is inside.
    const FrustumDetector::Planes planes{
        {{{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}}};
    // The box reaches -1 + 1 = 0, which still counts as inside; from -1.001 it reaches -0.001 and
    // is out.
    EXPECT_TRUE(FrustumDetector::IntersectAABBFrustum(planes, {-1, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(FrustumDetector::IntersectAABBFrustum(planes, {-1.001f, 0, 0}, {1, 1, 1}));
}

TEST(FrustumDetectorSphere, ASphereTouchingTheBoxPassesAndNaNFails) {
    const Vector3 vMin{0, 0, 0}, vMax{1, 1, 1};
    // The nearest box point is (1, 1, 1), so the distance is 3, equal to the radius; from 4.01 it
    // is 3.01.
    EXPECT_TRUE(FrustumDetector::Intersect_Sphere_AABB({4, 1, 1}, 3, vMin, vMax)); // exactly at the radius
    EXPECT_FALSE(FrustumDetector::Intersect_Sphere_AABB({4.01f, 1, 1}, 3, vMin, vMax));
    EXPECT_TRUE(FrustumDetector::Intersect_Sphere_AABB({0.5f, 0.5f, 0.5f}, 0, vMin, vMax)); // inside
    EXPECT_FALSE(FrustumDetector::Intersect_Sphere_AABB({std::nanf(""), 0, 0}, 3, vMin, vMax));
    // The frustum part decides first: outside the planes, the sphere is not asked.
    const FrustumDetector::Planes planes{
        {{{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0, 0}, 0}}};
    // The box reaches only -5 + 1 = -4, so it fails although a radius of 100 would easily cover
    // the sphere's box.
    EXPECT_FALSE(FrustumDetector::Intersects(planes, {4, 1, 1}, {-5, 0, 0}, {1, 1, 1}, vMin, vMax, 100));
    EXPECT_TRUE(FrustumDetector::Intersects(planes, {4, 1, 1}, {5, 0, 0}, {1, 1, 1}, vMin, vMax, 3));
}

TEST(FrustumDetectorNoCamera, UpdateAnswersFalseWithoutACamera) {
    Vorex::Testing::FreshProcess();
    Platform::Engine engine;
    EXPECT_FALSE(FrustumDetector::Instance().Update());
    EXPECT_FALSE(TempCameraManager::m_Instance->IsCameraVaild());
    EXPECT_EQ(nullptr, TempCameraManager::m_Instance->GetShadowCamera());
}

} // namespace
} // namespace Foliage
