// The records' name table: every name added is found as the record at its position, names never added miss,
// and a name already there is seen before a second record is made under it; over a table large enough for probe
// runs to wrap past its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/subpackage/container/ResFileNameMap.h"

namespace {

using namespace Vorex::Framework::Asset::Subpackage;

TEST(ResFileNameMapTest, FindsEveryNameAddedAndNoOther) {
    constexpr std::size_t kNames = 5000;
    auto block = std::make_shared<RecordBlock>(kNames);
    ResFileNameMap map(block);
    for (std::size_t i = 0; i < kNames; ++i) {
        const std::string name = "Res/file_" + std::to_string(i);
        const auto probe = map.Look(name);
        ASSERT_FALSE(probe.found) << name;
        block->Emplace<SubPackageOtherInfo>(name, 0, 1, "c", 0);
        map.Insert(probe, block->Size() - 1);
        EXPECT_TRUE(map.Look(name).found) << "a second record under " << name << " is refused";
    }
    EXPECT_EQ(map.size(), kNames);
    for (std::size_t i = 0; i < kNames; ++i) {
        const std::string name = "Res/file_" + std::to_string(i);
        const auto record = map.Find(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record.get(), block->At(i));
        EXPECT_EQ(map.Find("Res/other_" + std::to_string(i)), nullptr);
    }
    EXPECT_EQ(ResFileNameMap().Find("Res/file_0"), nullptr) << "an empty map misses";
}

} // namespace
