// The pure helpers: stated values, the bitmap tests, the scaling guard and the record copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ecs/AccelHelper.h"
#include "ecs/AccelVector3.h"
#include "ecs/UnmanagedChunk.h"

namespace ECS {
namespace {

TEST(AccelHelper, StatedValues) {
    EXPECT_EQ(AccelHelper::SimpleRNG(0), 203508010);
    EXPECT_EQ(AccelHelper::SimpleRNG(1), -1668658902);
    EXPECT_EQ(AccelHelper::ThreeToOneIndex(1, 2, 3, 10, 20), 621);
    EXPECT_EQ(AccelHelper::To1000(1.2345f), 1234);
    EXPECT_EQ(AccelHelper::To1000(-1.2345f), -1234); // toward zero
    EXPECT_FLOAT_EQ(AccelHelper::To0(5), 0.05f);
    EXPECT_EQ(AccelHelper::IndexOfIntArray(nullptr, 0, 3), -1);
    const int values[] = {4, 3, 3};
    EXPECT_EQ(AccelHelper::IndexOfIntArray(values, 3, 3), 1);
    const std::uint8_t bytes[] = {7, 7, 7};
    EXPECT_TRUE(AccelHelper::MemEqual(bytes, 3, 7));
    EXPECT_TRUE(AccelHelper::MemEqual(bytes, 0, 1));
}

TEST(AccelHelper, ScalingGivesTheInvalidValueForProductsWithoutAnInt32) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {inf, -inf, nan, 3e6f, -3e6f}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(AccelHelper::To1000(v), AccelHelper::kScaleInvalid);
    }
    EXPECT_EQ(AccelHelper::To1000000(2148.0f), AccelHelper::kScaleInvalid); // 2.148e9 is past the int32 range
    EXPECT_EQ(AccelHelper::To1000000(-1.5f), -1500000);
}

TEST(AccelHelper, BitmapTestsReadUnalignedWords) {
    // The words start at an odd address, as a record's flag words do.
    alignas(8) std::uint8_t raw[2 * 8 + 1 + 2 * 8 + 1] = {};
    std::uint8_t* src = raw + 1;
    std::uint8_t* elem = raw + 18;
    const std::uint64_t top = std::uint64_t{1} << 63;
    std::memcpy(elem, &top, 8);
    std::memcpy(elem + 8, &top, 8);
    EXPECT_FALSE(AccelHelper::BitmapContainsAll(src, elem, 4));
    EXPECT_FALSE(AccelHelper::BitmapContains(src, elem, 2));
    EXPECT_FALSE(AccelHelper::BitmapContainsAnyOf(src, elem, 4));
    EXPECT_TRUE(AccelHelper::BitmapContainsAnyOf(elem, elem, 4));
    EXPECT_TRUE(AccelHelper::BitmapContainsAll(src, elem, 0));
    EXPECT_FALSE(AccelHelper::BitmapContainsAnyOf(elem, elem, 0));
    std::memcpy(src, elem, 16);
    EXPECT_TRUE(AccelHelper::BitmapContains(src, elem, 2));
}

// A record with blocks (type, value) in order; `cleared` marks the block whose clear byte is set.
std::vector<std::uint8_t> Record(std::initializer_list<std::pair<int, std::int32_t>> blocks, int cleared = -1) {
    std::vector<std::uint8_t> r(UnmanagedChunk::COMPONENT_HEADER + blocks.size() * 12, 0);
    int offset = 0, i = 0;
    for (const auto& [type, value] : blocks) {
        UnmanagedChunk::WriteComponent(r.data(), offset, 4, type);
        std::memcpy(UnmanagedChunk::ReadComponentPtr(r.data(), offset), &value, 4);
        if (i++ == cleared)
            UnmanagedChunk::ClearComponent(r.data(), offset);
        offset += 12;
    }
    UnmanagedChunk::SetComponentCount(r.data(), static_cast<int>(blocks.size()));
    return r;
}

std::int32_t ValueAt(const std::vector<std::uint8_t>& r, int block) {
    std::int32_t v;
    std::memcpy(&v, r.data() + UnmanagedChunk::COMPONENT_HEADER + block * 12 + 8, 4);
    return v;
}

TEST(AccelHelper, ComponentCopyMatchesByTypeAndSkipsRemovedBlocks) {
    auto target = Record({{5, 0}, {6, 66}});
    AccelHelper::UnmanagedComponentCopy(Record({{7, 1}, {5, 55}}).data(), target.data());
    EXPECT_EQ(ValueAt(target, 0), 55);
    EXPECT_EQ(ValueAt(target, 1), 66); // no source block of type 6: left as it was
    // A removed block of the type ahead of the live one is not the source.
    AccelHelper::UnmanagedComponentCopy(Record({{5, 1}, {5, 2}}, 0).data(), target.data());
    EXPECT_EQ(ValueAt(target, 0), 2);
}

TEST(AccelVector3, NormalizedFormsAngleAndTolerances) {
    const Vector3 tiny{1e-6f, 0, 0};
    EXPECT_TRUE(AccelVector3::IsZero(AccelVector3::Normalized(tiny)));
    const float3 m = AccelVector3::Normalized(float3{1e-6f, 0, 0});
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_NEAR(AccelVector3::Angle(Vector3{1, 0, 0}, Vector3{0, 1, 0}), 90.0f, 1e-4f);
    EXPECT_EQ(AccelVector3::Angle(Vector3{}, Vector3{0, 1, 0}), 0.0f);
    EXPECT_TRUE(AccelVector3::IsEqualLevel1(Vector3{1, 2, 3}, Vector3{1, 2.005f, 3}));
    EXPECT_FALSE(AccelQuaternion::IsEqualLevel1(Quaternion{0, 0, 0, 1}, Quaternion{0, 0.005f, 0, 1}));
    EXPECT_TRUE(AccelQuaternion::IsEqualLevel2(Quaternion{0, 0, 0, 1}, Quaternion{0, 0.00005f, 0, 1}));
    const Vector3 c = AccelVector3::Cross(Vector3{1, 0, 0}, Vector3{0, 1, 0});
    EXPECT_TRUE(AccelVector3::IsEqualLevel2(c, Vector3{0, 0, 1}));
    // A quarter turn about y three ways: Euler, AngleAxis and LookRotation towards +x.
    const Quaternion e = AccelQuaternion::Euler(Vector3{0, 90, 0});
    const Quaternion a = AccelQuaternion::AngleAxis(90, Vector3{0, 1, 0});
    const Quaternion l = AccelQuaternion::LookRotation(float3{1, 0, 0}, float3{0, 1, 0});
    EXPECT_TRUE(AccelQuaternion::IsEqualLevel2(e, a));
    EXPECT_TRUE(AccelQuaternion::IsEqualLevel2(l, a));
}

} // namespace
} // namespace ECS
