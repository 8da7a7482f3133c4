/*
 * Fills attribute lists from parallel arrays of field names and value strings, then checks the bit
 * totals taken from them, the merge with a fresh list and the loading from JSON. The first test
 * builds up one list step by step, so its later totals depend on the earlier calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foliage-graph/Extensions.h"
#include "foliage-graph/FoliageAttribute.h"
#include "foliage-graph/GraphRecord.h"
#include "platform/reflection/TypeRegistry.h"

namespace FoliageGraph {
namespace {

TEST(FoliageAttribute, AddAttributeSetsFieldsFoundThroughReflection) {
    FoliageAttribute fa;
    fa.AddAttribute({"keyName", "size"}, {"only one"});
    EXPECT_TRUE(fa.attributes.empty()) << "lengths differ: nothing";
    // Five pairs describe one attribute. The unknown field name is passed over without an error,
    // and "TRUE" in capitals is read as true.
    fa.AddAttribute({"keyName", "size", "toggle", "group", "m_Unknown"}, {"wind", "5", "TRUE", "3", "x"});
    ASSERT_EQ(fa.attributes.size(), 1u);
    EXPECT_EQ(fa.attributes[0].keyName, "wind");
    EXPECT_EQ(fa.attributes[0].size, 5);
    EXPECT_TRUE(fa.attributes[0].toggle);
    // The failed call must leave no half-filled entry behind: "pos", added next, is expected at
    // index 1.
    EXPECT_THROW(fa.AddAttribute({"size"}, {"five"}), std::invalid_argument);
    EXPECT_EQ(Extensions::UsableFields(Platform::Reflection::TypeOf<Attribute>(), false, false).size(), 11u);

    fa.AddAttribute({"keyName", "size", "group"}, {"pos", "12", "0"});
    // "pos" in group 0 gives the 12 requisite bits and "wind" in group 3 the 5 optional ones, 17
    // together.
    EXPECT_EQ(fa.GetRequisiteBitCount(), 12);
    EXPECT_EQ(fa.GetOptionalBitCount(), 5);
    EXPECT_EQ(fa.GetCustomDataBitCount(), 5);
    EXPECT_EQ(fa.GetActiveOccupancy(), 17);
    // The largest value of 5 bits is 2^5 - 1 = 31.
    EXPECT_EQ(fa.GetBitMax("wind"), 31u);
    EXPECT_EQ(fa.GetBitMax("absent"), 0u);
    // A full 32-bit width needs care, because shifting a 32-bit value by 32 is undefined in C++.
    fa.attributes[1].size = 32;
    EXPECT_EQ(fa.GetBitMax("pos"), 0xFFFFFFFFu) << "held to 32 bits";
}

TEST(FoliageAttribute, ResetKeepsTogglesAndClampsSizesToTheFreshLimits) {
    FoliageAttribute old;
    // Size 20 fits the old limits 0..32 but not the fresh ones 2..8, so it comes out as 8, while
    // the toggle survives.
    old.attributes = {Attribute{"", 20, true, 0, 32, "", "", "", 1, "a", ""}};
    FoliageAttribute fresh;
    fresh.attributes = {Attribute{"A", 4, false, 2, 8, "", "", "", 1, "a", ""},
                        Attribute{"B", 3, false, 0, 4, "", "", "", 0, "b", ""}};
    old.ResetData(fresh);
    ASSERT_EQ(old.attributes.size(), 2u);
    EXPECT_EQ(old.attributes[0].description, "A");
    EXPECT_TRUE(old.attributes[0].toggle);
    EXPECT_EQ(old.attributes[0].size, 8);
    // The old list had no second entry, so this one comes from the fresh list.
    EXPECT_EQ(old.attributes[1].keyName, "b");

    // A left limit above the right one, 5 against 2, is refused on loading.
    EXPECT_THROW(LoadFoliageAttribute(R"({"attributes":[{"size":3,"limit_left":5,"limit_right":2}]})", "attr.json"),
                 GraphRecordError);
    EXPECT_EQ(LoadFoliageAttribute(R"({"version":2,"attributes":[{"size":3,"limit_right":4}]})", "attr.json").version,
              2);
}

} // namespace
} // namespace FoliageGraph
