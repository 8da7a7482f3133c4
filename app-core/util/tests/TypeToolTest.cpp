// TypeTool over the application core's registered classes: ids in table order from -2,147,483,647, lookups by
// name and id, and TypeId failing with "type error" until another lookup has filled the tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/util/AppCoreTypes.h"
#include "app-core/util/TypeIDProvider.h"
#include "app-core/util/TypeTool.h"
#include "app-core/util/tests/InChild.h"

namespace {

using OrbCore::TypeTool;
using Platform::Reflection::Type;
using Platform::Reflection::TypeOf;

constexpr const char* kChildEnv = "APP_CORE_TYPE_TOOL_CHILD";

TEST(TypeTool, TypeIdFailsBeforeAnyOtherLookup) {
    EXPECT_TRUE(OrbCore::Testing::PassesInChild("TypeToolChild.TypeIdBeforeTheTables", kChildEnv));
}

TEST(TypeToolChild, TypeIdBeforeTheTables) {
    if (std::getenv(kChildEnv) == nullptr)
        GTEST_SKIP() << "runs as a child of TypeTool.TypeIdFailsBeforeAnyOtherLookup";
    try {
        TypeTool::TypeId(TypeOf<OrbCore::TypeIDProvider>());
        FAIL() << "TypeId answered before the tables were filled";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "type error");
    }
    EXPECT_NE(TypeTool::GetTypeByName("OrbCore.TypeIDProvider"), nullptr);
    EXPECT_EQ(TypeTool::TypeId(TypeOf<OrbCore::TypeIDProvider>()), -2147483647);
}

TEST(TypeTool, NumbersTheModulesClassesInTableOrder) {
    std::vector<const Type*> classes;
    for (const Type* type : OrbCore::AppCoreTypes::Module().Types())
        if (type->IsClass())
            classes.push_back(type);
    ASSERT_FALSE(classes.empty());

    std::vector<const Type*> walked;
    TypeTool::ForeachTypes([&walked](const Type& type) { walked.push_back(&type); });
    EXPECT_EQ(walked, classes);
    TypeTool::ForeachTypes(nullptr); // nothing to call: nothing happens

    std::int32_t expected = -2147483647;
    for (const Type* type : classes) {
        EXPECT_EQ(TypeTool::GetTypeId(type->FullName()), expected) << type->FullName();
        EXPECT_EQ(TypeTool::TypeId(*type), expected);
        EXPECT_EQ(TypeTool::GetTypeById(expected), type);
        EXPECT_EQ(TypeTool::GetTypeByName(type->FullName()), type);
        EXPECT_EQ(TypeTool::GetTypeName(*type), type->FullName());
        ++expected;
    }
}

TEST(TypeTool, UnknownNamesIdsAndTypes) {
    struct Outside {};
    EXPECT_EQ(TypeTool::GetTypeId("OrbCore.NoSuchType"), 0);
    EXPECT_EQ(TypeTool::GetTypeByName("OrbCore.NoSuchType"), nullptr);
    EXPECT_EQ(TypeTool::GetTypeById(0), nullptr);
    EXPECT_EQ(TypeTool::GetTypeById(12345), nullptr);
    EXPECT_THROW(TypeTool::TypeId(TypeOf<Outside>()), std::runtime_error);
}

} // namespace
