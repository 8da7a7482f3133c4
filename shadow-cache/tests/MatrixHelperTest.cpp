// The light matrices against GLM, the frustum record, the degenerate suns and the fix-ups on clip-space points.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/SystemInfo.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/MatrixHelper.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::Matrix4x4;
using Platform::Vector3;
using Platform::Vector4;

using Matrices = ShadowCacheTest;

// Against a double-precision reference: relative to the entry's magnitude, at least absolute.
constexpr float kTolerance = 2e-5f;

// GLM is indexed by column and then row, At by row and then column. Swapping the two would
// transpose every reference matrix.
Matrix4x4 FromGlm(const glm::dmat4& g) {
    Matrix4x4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r.At(row, column) = static_cast<float>(g[column][row]);
    return r;
}

void ExpectNear(const Matrix4x4& expected, const Matrix4x4& actual, const std::string& label) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The allowed error grows with the entry: 2e-5 up to a magnitude of 1, but 0.02 for an
            // entry of 1000, as light positions far from the origin produce.
            const float e = expected.At(row, column);
            EXPECT_NEAR(e, actual.At(row, column), kTolerance * std::max(1.0f, std::abs(e)))
                << label << " (" << row << "," << column << ")";
        }
}

// The vector form uses a fixed 1e-6, which suits the small clip-space values it is given.
void ExpectNear(Vector4 expected, Vector4 actual, const char* label) {
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << label;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << label;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << label;
    EXPECT_NEAR(expected.w, actual.w, 1e-6f) << label;
}

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The light view of the engine's convention: a left-handed look-at whose Z row is turned, so the light looks
// down its negative Z axis.
glm::dmat4 ReferenceView(glm::dvec3 lightPos, glm::dvec3 direction) {
    // Multiplied from the left, this negates the Z row of the look-at matrix and leaves the other
    // rows alone.
    glm::dmat4 flipZ(1.0);
    flipZ[2][2] = -1;
    return flipZ * glm::lookAtLH(lightPos, lightPos + direction, glm::dvec3(0, 1, 0));
}

// The projection for rendering into a texture on a device with texture coordinates at the top: Y flipped and
// depth mapped to a reversed 0..1.
glm::dmat4 ReferenceProjection(double r, double near, double far) {
    // GLM's default projection gives -1 at the near plane and 1 at the far plane. With z' = -0.5 z
    // + 0.5 near becomes 1 and far becomes 0. The index [3][2] is column 3, row 2, the depth
    // offset.
    glm::dmat4 gpu(1.0);
    gpu[1][1] = -1;
    gpu[2][2] = -0.5f;
    gpu[3][2] = 0.5f;
    return gpu * glm::ortho(-r, r, -r, r, near, far);
}

// The directions are not of unit length, one points upwards and one is almost vertical, and the
// radii run from 0.5 to 160, so scaling mistakes show up in at least one row.
TEST_F(Matrices, ViewAndProjectionEqualTheReferenceOverATableOfSuns) {
    struct Case {
        Vector3 forward;
        Vector3 center;
        float radius;
    };
    const Case cases[] = {
        {{0, -1, 1}, {0, 0, 0}, 10},       {{0.3f, -0.8f, 0.5f}, {120, 4, -60}, 5},
        {{-1, -0.2f, 0}, {3, 2, 1}, 160},  {{0.01f, -1, 0.02f}, {-500, 0, 900}, 40},
        {{2, -3, -4}, {10, 10, 10}, 0.5f}, {{0, 0.5f, -1}, {0, 50, 0}, 80},
    };
    for (const Case& c : cases) {
        Matrix4x4 view, projection;
        FrustumData frustum;
        MatrixHelper::CalculateMatrix(c.forward, c.center, c.radius, view, projection, &frustum);
        const glm::dvec3 given(c.forward.x, c.forward.y, c.forward.z);
        // The light stands back by 250 times the direction as given, and only the view uses the
        // normalised one. For (0, -1, 1) and a centre at the origin it stands at (0, 250, -250).
        const glm::dvec3 lightPos = glm::dvec3(c.center.x, c.center.y, c.center.z) - 250.0 * given;
        const glm::dmat4 v = ReferenceView(lightPos, glm::normalize(given));
        // The far plane is radius + 280 + 0.01, so 290.01 for a radius of 10.
        const glm::dmat4 p = ReferenceProjection(c.radius, 0.01f, c.radius + 280.0 + 0.01f);
        const std::string label = "r=" + std::to_string(c.radius);
        ExpectNear(FromGlm(v), view, label + " view");
        ExpectNear(FromGlm(p), projection, label + " projection");
        ExpectNear(FromGlm(p * v), projection * view, label + " product");
        // Back to double before inverting, so that the comparison sees the error of the float
        // product and not that of a float inverse.
        const glm::dmat4 ours = glm::dmat4(glm::make_mat4((projection * view).m.data()));
        ExpectNear(FromGlm(glm::inverse(p * v)), FromGlm(glm::inverse(ours)), label + " inverse");
        // The sphere centre lands in the middle of the map, on the far side of the near plane.
        const Vector4 clip = projection * view * Vector4{c.center.x, c.center.y, c.center.z, 1};
        // Centres lie up to 900 units from the origin, where float rounding is larger, hence the
        // wider tolerance.
        EXPECT_NEAR(0, clip.x, 1e-3f) << label;
        EXPECT_NEAR(0, clip.y, 1e-3f) << label;
    }
}

TEST_F(Matrices, TheFrustumRecordOfRadiusTen) {
    Matrix4x4 view, projection;
    FrustumData frustum;
    // The direction has length 5, so its z of 4 becomes 0.8 once normalised.
    MatrixHelper::CalculateMatrix({0, -3, 4}, {1, 2, 3}, 10, view, projection, &frustum);
    // The width is the sphere's diameter, twice the radius.
    EXPECT_EQ(20, frustum.orthoWidth);
    EXPECT_EQ(20, frustum.orthoHeight);
    EXPECT_EQ(0.01f, frustum.near);
    EXPECT_FLOAT_EQ(290.01f, frustum.far);
    EXPECT_FLOAT_EQ(0.8f, frustum.forward.z);     // normalised
    const Vector3 light = {1, 2 + 750, 3 - 1000}; // 250 x the direction as given, before normalising
    EXPECT_EQ(light, frustum.lightPosWS);
    const Vector3 toCentre = frustum.frusCenterPosWS - frustum.lightPosWS;
    // Half the depth between the planes: (290.01 - 0.01) / 2 = 145, measured from the light itself
    // and not from the near plane.
    EXPECT_NEAR(145, std::sqrt(Dot(toCentre, toCentre)), 1e-3f);
    // The projection onto the unit direction equals the full distance, so the centre lies exactly
    // on the light's axis.
    EXPECT_NEAR(145, Dot(toCentre, frustum.forward), 1e-3f);
}

TEST_F(Matrices, AStraightDownSunTakesWorldForwardAndStaysARotation) {
    // Parallel to world up, or so close that a cross product with it would vanish. The second sun
    // points up and has length 2.
    for (const Vector3 sun : {Vector3{0, -1, 0}, Vector3{0, 2, 0}, Vector3{1e-7f, -1, 0}}) {
        // The direction is passed by reference and normalised in place; the check on the Z axis
        // below counts on a vector of length 1.
        Vector3 forward = sun, right{}, up{};
        const Matrix4x4 basis = MatrixHelper::GetLightMatrix_BaseAxis(forward, right, up);
        EXPECT_NEAR(1, Dot(right, right), 1e-6f);
        EXPECT_NEAR(1, Dot(up, up), 1e-6f);
        EXPECT_NEAR(0, Dot(right, up), 1e-6f);
        EXPECT_NEAR(0, Dot(right, forward), 1e-6f);
        EXPECT_NEAR(0, Dot(up, forward), 1e-6f);
        EXPECT_NEAR(0, right.y, 1e-6f); // right stays horizontal
        // With w = 0 this is a direction, so a translation in the matrix could not affect it.
        const Vector4 ahead = basis * Vector4{forward.x, forward.y, forward.z, 0};
        EXPECT_NEAR(-1, ahead.z, 1e-6f); // the light looks down its negative Z
    }
    // Right and up start at one, so the zeros expected below must have been written by the call.
    Vector3 zero{}, right{1, 1, 1}, up{1, 1, 1};
    const Matrix4x4 basis = MatrixHelper::GetLightMatrix_BaseAxis(zero, right, up);
    EXPECT_EQ(Vector3::Zero(), right);
    EXPECT_EQ(Vector3::Zero(), up);
    // For a zero direction all entries are zero except the last one on the diagonal.
    Matrix4x4 onlyRow3;
    onlyRow3.At(3, 3) = 1;
    EXPECT_EQ(onlyRow3, basis);
}

TEST_F(Matrices, UpdateMatrixVPNeedsThePoolAndStoresTheFrustum) {
    FrustumInfoManager::Instance().Init();
    FrustumData* stored = FrustumInfoManager::Instance().GetFrustumData(ETerrainTileType::Cascade2);
    ASSERT_NE(nullptr, stored);
    // The pool manager is not initialised yet, so no working record can be had. The answer is a
    // zero matrix and the stored frustum is not touched.
    EXPECT_EQ(Matrix4x4::Zero(), MatrixHelper::UpdateMatrixVP(ETerrainTileType::Cascade2, {0, -1, 1}, {}, 10, false));
    EXPECT_EQ(0, stored->orthoWidth); // left as it was

    PoolManager::Instance().Init();
    const Matrix4x4 vp = MatrixHelper::UpdateMatrixVP(ETerrainTileType::Cascade2, {0, -1, 1}, {5, 0, 5}, 10, false);
    Matrix4x4 view, projection;
    // The same inputs without a frustum record, which is optional. The product must match exactly,
    // not just closely.
    MatrixHelper::CalculateMatrix({0, -1, 1}, {5, 0, 5}, 10, view, projection, nullptr);
    EXPECT_EQ(projection * view, vp);
    EXPECT_EQ(20, stored->orthoWidth);
    EXPECT_EQ(Vector3::Zero(), stored->frusCenterPosWS); // the centre is not copied
    // Pools come into being on Free only, so finding one proves that the borrowed record was
    // returned.
    ASSERT_NE(nullptr, PoolManager::Instance().FindPool<FrustumData>());
    EXPECT_EQ(0, PoolManager::Instance().FindPool<FrustumData>()->CurIndex()); // the record went back
    EXPECT_EQ(nullptr, FrustumInfoManager::Instance().GetFrustumData(6));
}

TEST_F(Matrices, FixUpsMoveClipPointsAsStated) {
    // Opposite corners of the clip square with different depths, so a fix-up that touches the
    // wrong axis is noticed.
    const Vector4 low{-1, -1, 0.25f, 1}, high{1, 1, -0.5f, 1};
    // Starting from the identity leaves the fix-up alone in the matrix.
    auto apply = [](void (*fixUp)(Matrix4x4&), Vector4 p) {
        Matrix4x4 m = Matrix4x4::Identity();
        fixUp(m);
        return m * p;
    };
    ExpectNear({0, 0, 0.25f, 1}, apply(MatrixHelper::RemapXYTo01, low), "xy low");
    ExpectNear({1, 1, -0.5f, 1}, apply(MatrixHelper::RemapXYTo01, high), "xy high");
    // 0.25 x 0.5 + 0.5 = 0.625, with x and y unchanged.
    ExpectNear({-1, -1, 0.625f, 1}, apply(MatrixHelper::RemapZTo01, low), "z");
    // The depth only changes its sign: -0.5 becomes 0.5.
    ExpectNear({1, 1, 0.5f, 1}, apply(MatrixHelper::ReverseZ, high), "reverse z");
    // The flip depends on this device setting, so both states are tried. With it off the point
    // must come back unchanged.
    Platform::SystemInfo::SetGraphicsUVStartsAtTop(true);
    ExpectNear({1, -1, -0.5f, 1}, apply(MatrixHelper::FlipPosY, high), "flip");
    Platform::SystemInfo::SetGraphicsUVStartsAtTop(false);
    ExpectNear(high, apply(MatrixHelper::FlipPosY, high), "no flip");

    struct Corner {
        int type;
        float maxX, maxY;
    };
    // A known type maps the clip square to the first atlas tile, from 0 to one over its columns
    // and rows. Type 6 has three columns and two rows: x = 1 gives 1/6 + 1/6 = 1/3 and y = 1 gives
    // 1/4 + 1/4 = 1/2. For type 3 the expected range is 0 to 2, a shift without scaling.
    for (const Corner c : {Corner{1, 1, 1}, Corner{2, 0.5f, 1}, Corner{4, 0.5f, 0.5f}, Corner{5, 0.2f, 1},
                           Corner{6, 1 / 3.0f, 0.5f}, Corner{3, 2, 2}}) {
        Matrix4x4 m = Matrix4x4::Identity();
        MatrixHelper::RemapToCascadeCorner(c.type, m);
        ExpectNear({0, 0, 0.25f, 1}, m * low, "corner low");
        ExpectNear({c.maxX, c.maxY, -0.5f, 1}, m * high, "corner high");
    }
    // Applied as fix-up x matrix: the fix-up acts on what the matrix already produced.
    Matrix4x4 scaled = Matrix4x4::Scale({2, 2, 2});
    // x = -0.25 is doubled to -0.5 first and then remapped to 0.25. In the opposite order it would
    // come out as 0.75.
    MatrixHelper::RemapXYTo01(scaled);
    ExpectNear({0.25f, 0, 0, 1}, scaled * Vector4{-0.25f, -0.5f, 0, 1}, "order");
}

// On this device type the projection has neither the Y flip nor the reversed 0..1 depth, so plain
// GLM output is the reference.
TEST_F(Matrices, OnOpenGLESTheProjectionKeepsItsClipRange) {
    Platform::SystemInfo::SetGraphicsDeviceType(Platform::GraphicsDeviceType::OpenGLES3);
    // The first two arguments are the full width and height, so the planes lie at half of them: 10
    // and 5.
    const Matrix4x4 p = MatrixHelper::CalculateMatrix_P(20, 10, 1, 11);
    ExpectNear(FromGlm(glm::ortho(-10.0, 10.0, -5.0, 5.0, 1.0, 11.0)), p, "gles");
}

} // namespace
} // namespace ShadowCache::Testing
