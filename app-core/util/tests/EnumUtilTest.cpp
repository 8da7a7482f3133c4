// Enumeration tables from the registry: members ordered by unsigned value, the later name kept for a shared
// value, unknown names and values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app-core/util/EnumUtil.h"

namespace {

enum class Level : int { High = 5, Low = 1, Negative = -1, Alias = 1, Zero = 0 };
enum class Unlisted { A, B };

void RegisterLevel() {
    Platform::Reflection::TypeRegistry::EnsureModule("AppCoreTest.Enums", [](Platform::Reflection::ModuleBuilder& m) {
        m.Enum<Level>("Test.Deep.Level", {PLATFORM_ENUM_MEMBER(Level, High), PLATFORM_ENUM_MEMBER(Level, Low),
                                          PLATFORM_ENUM_MEMBER(Level, Negative), PLATFORM_ENUM_MEMBER(Level, Alias),
                                          PLATFORM_ENUM_MEMBER(Level, Zero)});
    });
}

TEST(EnumUtil, TablesFollowUnsignedValueOrder) {
    RegisterLevel();
    using Util = OrbCore::EnumUtil<Level>;
    EXPECT_EQ(Util::TypeName(), "Level");
    EXPECT_EQ(Util::Count(), 5);
    std::vector<std::string> names{"stale"};
    Util::GetNames(names);
    // -1 taken unsigned is the largest; Low and Alias share 1 and keep their declaration order.
    EXPECT_EQ(names, (std::vector<std::string>{"Zero", "Low", "Alias", "High", "Negative"}));
    std::vector<std::int32_t> ints{99};
    Util::GetValuesInt(ints);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{0, 1, 1, 5, -1}));
    std::vector<Level> values;
    Util::GetValues(values);
    EXPECT_EQ(values, (std::vector<Level>{Level::Zero, Level::Low, Level::Low, Level::High, Level::Negative}));

    EXPECT_EQ(Util::GetName(Level::Low), "Alias"); // the later name of the shared value
    EXPECT_EQ(Util::GetByName("Low"), Level::Low);
    EXPECT_EQ(Util::GetByName("Negative"), Level::Negative);
    EXPECT_EQ(Util::GetByName("Missing"), Level{});
    EXPECT_EQ(Util::GetName(static_cast<Level>(42)), "");
}

TEST(EnumUtil, UnregisteredEnumerationHasEmptyTables) {
    using Util = OrbCore::EnumUtil<Unlisted>;
    EXPECT_EQ(Util::Count(), 0);
    EXPECT_EQ(Util::GetName(Unlisted::B), "");
    EXPECT_EQ(Util::GetByName("B"), Unlisted::A);
}

} // namespace
