#include "framework/core/utility/VorexUtil.h"

#include <gtest/gtest.h>

using Vorex::VorexUtil;

namespace {
enum class Fruit { Apple = 1, Pear = 2, Plum = 7, Prune = 7, Unnamed = 99 };
enum class NeverRegistered { A };
} // namespace

TEST(VorexUtil, StripRepeatKeepsFirstOccurrencesInOrder) {
    std::vector<int> numbers{1, 2, 1, 3, 2};
    VorexUtil::StripRepeat(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    std::vector<std::string> texts{"b", "b", "a", "b", "a"};
    VorexUtil::StripRepeat(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "a"}));
    std::vector<int> empty;
    VorexUtil::StripRepeat(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(VorexUtil, IsStandardName) {
    for (const char* good : {"a1_b", "A", "abc_", "Zz9"})
        EXPECT_TRUE(VorexUtil::IsStandardName(good)) << good;
    for (const char* bad : {"1a", "_a", "a-b", "", "a b", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(VorexUtil::IsStandardName(bad)) << bad;
}

TEST(VorexUtil, EnumNamesComeFromTheRegisteredTable) {
    VorexUtil::RegisterEnum<Fruit>(
        {{Fruit::Apple, "Apple"}, {Fruit::Pear, "Pear"}, {Fruit::Plum, "Plum"}, {Fruit::Prune, "Prune"}});
    EXPECT_EQ(VorexUtil::GetEnumString(Fruit::Pear), "Pear");
    EXPECT_EQ(VorexUtil::GetEnumString(Fruit::Prune), "Plum"); // one name per value: the first registered
    EXPECT_EQ(VorexUtil::GetEnumString(Fruit::Unnamed), "");
    EXPECT_TRUE(VorexUtil::doesEnumHaveName<Fruit>("Apple"));
    EXPECT_TRUE(VorexUtil::doesEnumHaveName<Fruit>("Prune"));
    EXPECT_FALSE(VorexUtil::doesEnumHaveName<Fruit>("apple"));
    EXPECT_EQ(VorexUtil::GetEnumValue<Fruit>("Plum"), Fruit::Plum);
    EXPECT_EQ(VorexUtil::GetEnumValue<Fruit>("Banana"), std::nullopt);
    EXPECT_THROW(VorexUtil::GetEnumString(NeverRegistered::A), Vorex::VorexException);
}
