// TypeTool over the application core's registered classes: ids in table order from -2,147,483,647, lookups by
// name and id, and TypeId failing with "type error" until another lookup has filled the tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/codec/ByteArray.h"
#include "app-core/codec/ByteArrayPool.h"
#include "app-core/collections/RyQueue.h"
#include "app-core/pools/ObjectPool.h"
#include "app-core/util/AppCoreTypes.h"
#include "app-core/util/TimeUtils.h"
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

// The other folders' types follow the utilities, so the utilities keep their numbers; a class template is
// numbered once, as its definition, and interfaces and enumerations take no number.
TEST(TypeTool, NumbersTheOtherFoldersAfterTheUtilities) {
    using OrbCore::AppCoreTypes;
    struct Case {
        const char* name;
        const Type* type;
        std::int32_t id; // 0: in the table but no class
    };
    const Case cases[] = {
        {"OrbCore.TimeUtils", &TypeOf<OrbCore::TimeUtils>(), -2147483639}, // the last utility, as before
        {"OrbCore.ArrayUtils", nullptr, -2147483638},                      // the first appended
        {"OrbCore.RyQueue", &AppCoreTypes::DefinitionOf<OrbCore::RyQueue>(), 0},
        {"OrbCore.ObjectPool", &AppCoreTypes::DefinitionOf<OrbCore::ObjectPool>(), 0},
        {"OrbCore.IObjectPool", &TypeOf<OrbCore::IObjectPool>(), 0},
        {"OrbCore.CodingType", &TypeOf<OrbCore::CodingType>(), 0},
        {"OrbCore.ByteArray", &TypeOf<OrbCore::ByteArray>(), 0},
        {"OrbCore.ByteArrayPool", &TypeOf<OrbCore::ByteArrayPool>(), 0},
    };
    const auto& types = AppCoreTypes::Module().Types();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Type* found = nullptr;
        for (const Type* type : types)
            if (type->FullName() == c.name)
                found = type;
        ASSERT_NE(found, nullptr);
        if (c.type != nullptr) {
            EXPECT_EQ(found, c.type);
        }
        if (!found->IsClass()) {
            EXPECT_EQ(TypeTool::GetTypeId(c.name), 0);
            continue;
        }
        EXPECT_EQ(TypeTool::GetTypeByName(c.name), found);
        if (c.id != 0) {
            EXPECT_EQ(TypeTool::GetTypeId(c.name), c.id);
        }
    }
    // The last class of the table takes the last number.
    std::int32_t classes = 0;
    for (const Type* type : types)
        classes += type->IsClass() ? 1 : 0;
    EXPECT_EQ(TypeTool::GetTypeId("OrbCore.ByteArrayPool"), std::numeric_limits<std::int32_t>::min() + classes);
    // An instantiation is a type of its own, outside the table.
    EXPECT_THROW(TypeTool::TypeId(TypeOf<OrbCore::RyQueue<int>>()), std::runtime_error);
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
