// The type registry: names, kinds, base chains and inherited interfaces, enumeration members in declaration order,
// module order, and a refused module leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflection/TypeRegistry.h"

namespace {

using Platform::Reflection::ModuleBuilder;
using Platform::Reflection::Type;
using Platform::Reflection::TypeKind;
using Platform::Reflection::TypeOf;
using Platform::Reflection::TypeRegistry;

struct IRoot {};
struct IChild : IRoot {};
struct IOther {};
struct BaseThing : IChild {};
struct Thing : BaseThing, IOther {};
struct Point {};
enum class Mode : int { Off = 0, On = 1, Broken = -1 };

const Platform::Reflection::RegisteredModule& Shapes() {
    return TypeRegistry::EnsureModule("ReflectionTest.Shapes", [](ModuleBuilder& m) {
        m.Interface<IRoot>("Test.Shapes.IRoot");
        m.Interface<IChild>("Test.Shapes.IChild").Implements<IRoot>();
        m.Interface<IOther>("Test.Shapes.IOther");
        m.Class<BaseThing>("Test.Shapes.BaseThing").Implements<IChild>();
        m.Class<Thing>("Test.Shapes.Thing").Base<BaseThing>().Implements<IOther>();
        m.Value<Point>("Test.Shapes.Point");
        m.Enum<Mode>("Test.Shapes.Mode", {PLATFORM_ENUM_MEMBER(Mode, Off), PLATFORM_ENUM_MEMBER(Mode, On),
                                          PLATFORM_ENUM_MEMBER(Mode, Broken)});
    });
}

std::vector<std::string> FullNames(const std::vector<const Type*>& types) {
    std::vector<std::string> names;
    for (const Type* type : types)
        names.push_back(type->FullName());
    return names;
}

TEST(TypeRegistry, ModuleListsItsTypesInDeclarationOrderWithNamesAndKinds) {
    const auto& module = Shapes();
    EXPECT_EQ(FullNames(module.Types()),
              (std::vector<std::string>{"Test.Shapes.IRoot", "Test.Shapes.IChild", "Test.Shapes.IOther",
                                        "Test.Shapes.BaseThing", "Test.Shapes.Thing", "Test.Shapes.Point",
                                        "Test.Shapes.Mode"}));
    const Type& thing = TypeOf<Thing>();
    EXPECT_EQ(thing.Name(), "Thing");
    EXPECT_EQ(thing.Module(), "ReflectionTest.Shapes");
    EXPECT_EQ(thing.Order(), 4);
    EXPECT_TRUE(thing.IsClass());
    EXPECT_TRUE(TypeOf<IRoot>().IsInterface());
    EXPECT_TRUE(TypeOf<Point>().IsValueType());
    EXPECT_TRUE(TypeOf<const Mode&>().IsEnum());
    EXPECT_EQ(TypeRegistry::Find("Test.Shapes.Thing"), &thing);
    EXPECT_EQ(TypeRegistry::Find("Test.Shapes.Missing"), nullptr);
    // Asking again gives the module already there, not a second one.
    EXPECT_EQ(&Shapes(), &module);
}

TEST(TypeRegistry, BaseChainsEndAtTheRootAndInterfacesAreInherited) {
    Shapes();
    const Type& thing = TypeOf<Thing>();
    EXPECT_EQ(thing.BaseType(), &TypeOf<BaseThing>());
    EXPECT_EQ(TypeOf<BaseThing>().BaseType(), &Type::Object());
    EXPECT_EQ(Type::Object().BaseType(), nullptr);
    EXPECT_EQ(TypeOf<IChild>().BaseType(), nullptr);
    EXPECT_EQ(TypeOf<Point>().BaseType(), nullptr);
    EXPECT_EQ(FullNames(thing.GetInterfaces()),
              (std::vector<std::string>{"Test.Shapes.IOther", "Test.Shapes.IChild", "Test.Shapes.IRoot"}));

    EXPECT_TRUE(thing.IsSubclassOf(TypeOf<BaseThing>()));
    EXPECT_TRUE(thing.IsSubclassOf(Type::Object()));
    EXPECT_FALSE(thing.IsSubclassOf(thing));
    EXPECT_FALSE(TypeOf<BaseThing>().IsSubclassOf(thing));
    EXPECT_TRUE(TypeOf<IRoot>().IsAssignableFrom(thing));
    EXPECT_TRUE(TypeOf<BaseThing>().IsAssignableFrom(thing));
    EXPECT_TRUE(thing.IsAssignableFrom(thing));
    EXPECT_FALSE(thing.IsAssignableFrom(TypeOf<BaseThing>()));
    EXPECT_FALSE(TypeOf<IOther>().IsAssignableFrom(TypeOf<BaseThing>()));
}

TEST(TypeRegistry, EnumerationMembersKeepDeclarationOrderAndSign) {
    Shapes();
    const auto& members = TypeOf<Mode>().EnumMembers();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, "Off");
    EXPECT_EQ(members[1].name, "On");
    EXPECT_EQ(members[2].name, "Broken");
    EXPECT_EQ(members[2].value, -1);
}

TEST(TypeRegistry, UnregisteredTypeHasAnIdentityButNoDescription) {
    struct Loose {};
    const Type& loose = TypeOf<Loose>();
    EXPECT_EQ(&loose, &TypeOf<Loose>());
    EXPECT_FALSE(loose.IsRegistered());
    EXPECT_EQ(loose.Order(), -1);
    EXPECT_TRUE(loose.Module().empty());
    EXPECT_TRUE(loose.FullName().empty());
}

TEST(TypeRegistry, RefusedModuleKeepsNothingAndNamesItsReason) {
    Shapes();
    struct Fresh {};
    struct Fresh2 {};
    auto twice = [](ModuleBuilder& m) {
        m.Class<Fresh>("Test.Refused.Fresh");
        m.Class<Thing>("Test.Refused.Thing"); // already registered by Shapes
    };
    try {
        TypeRegistry::RegisterModule("ReflectionTest.Refused", twice);
        FAIL() << "a type registered twice was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(TypeRegistry::kTypeTwice) + "Test.Refused.Thing");
    }
    EXPECT_FALSE(TypeOf<Fresh>().IsRegistered());
    EXPECT_EQ(TypeRegistry::FindModule("ReflectionTest.Refused"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("Test.Refused.Fresh"), nullptr);

    auto sameName = [](ModuleBuilder& m) { m.Class<Fresh2>("Test.Shapes.Thing"); };
    EXPECT_THROW(TypeRegistry::RegisterModule("ReflectionTest.Refused", sameName), std::logic_error);
    EXPECT_FALSE(TypeOf<Fresh2>().IsRegistered());
    EXPECT_THROW(TypeRegistry::RegisterModule("ReflectionTest.Shapes", nullptr), std::logic_error);
}

// Types a loaded code module declares have no C++ counterpart: they are described by name, in the module's own
// order, and the modules stay in the order they registered.
TEST(TypeRegistry, DeclaredTypesAndModulesKeepLoadOrder) {
    Shapes();
    static Type first, second;
    const auto& loaded = TypeRegistry::RegisterModule("ReflectionTest.Loaded", [](ModuleBuilder& m) {
        m.Declare(second, "Game.Zeta", TypeKind::Class);
        m.Declare(first, "Game.Alpha", TypeKind::Class).Base(second);
    });
    EXPECT_EQ(FullNames(loaded.Types()), (std::vector<std::string>{"Game.Zeta", "Game.Alpha"}));
    EXPECT_EQ(first.BaseType(), &second);
    std::vector<std::string> order;
    for (const auto* module : TypeRegistry::Modules())
        order.push_back(module->Name());
    auto shapes = std::find(order.begin(), order.end(), "ReflectionTest.Shapes");
    auto later = std::find(order.begin(), order.end(), "ReflectionTest.Loaded");
    ASSERT_NE(later, order.end());
    EXPECT_LT(shapes, later);
}

} // namespace
