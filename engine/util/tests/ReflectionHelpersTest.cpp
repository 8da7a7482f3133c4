/*
 * Checks which members and subtypes the Extensions reflection helpers report for a small sample
 * hierarchy. The empty structs only lend C++ types to the registry; their members exist as
 * descriptors in the module that Registered sets up. The test therefore calls Registered first and
 * asks its questions about the type it returns.
 */
#include <gtest/gtest.h>

#include "engine/util/Extensions.h"
#include "platform/reflection/TypeRegistry.h"

namespace {

using namespace Platform::Reflection;
using ElvoraEngine::Extensions;

struct Settings {};
struct DerivedSettings {};
struct AbstractSettings {};
struct Unrelated {};

const Type& Registered() {
    TypeRegistry::EnsureModule("EngineReflectionSample", [](ModuleBuilder& m) {
        m.Class<Settings>("Sample.Settings")
            .Field({"radius", nullptr, true, false, false, false, false})
            .Field({"cache", nullptr, false, false, false, false, false})
            .Field({"shared", nullptr, true, true, false, false, false})
            .Field({"Version", nullptr, true, true, true, false, false})
            .Field({"native", nullptr, true, false, false, true, false})
            .Field({"scratch", nullptr, true, false, false, false, true})
            .Property({"Name", nullptr, true, false, true, false})
            .Property({"Count", nullptr, true, false, false, false})
            .Property({"Hidden", nullptr, false, false, true, false})
            .Property({"Item", nullptr, true, false, true, true});
        m.Class<DerivedSettings>("Sample.DerivedSettings").Base<Settings>();
        m.Class<AbstractSettings>("Sample.AbstractSettings").Base<Settings>().Abstract();
        m.Class<Unrelated>("Sample.Unrelated");
    });
    return TypeOf<Settings>();
}

// Keeps the order of the members, so the expectations check order as well as content.
template <class Members> std::vector<std::string> Names(const Members& members) {
    std::vector<std::string> names;
    for (const auto* m : members)
        names.push_back(m->name);
    return names;
}

TEST(ReflectionHelpers, UsableMembersLeaveOutWhatCannotBeStored) {
    const Type& type = Registered();
    // With both flags off only radius passes. Turning both on adds cache and shared, while
    // Version, native and scratch stay out either way.
    EXPECT_EQ((std::vector<std::string>{"radius"}), Names(Extensions::UsableFields(type, false, false)));
    EXPECT_EQ((std::vector<std::string>{"radius", "cache", "shared"}),
              Names(Extensions::UsableFields(type, true, true)));
    // The second result is not a superset of the first: with the flags on Hidden joins, but Item
    // drops out. Count appears in neither.
    EXPECT_EQ((std::vector<std::string>{"Name", "Item"}), Names(Extensions::UsableProperties(type, false, false)));
    EXPECT_EQ((std::vector<std::string>{"Name", "Hidden"}), Names(Extensions::UsableProperties(type, true, true)));

    // Abstract classes are left out, as interfaces are.
    const auto subtypes = Extensions::Subtypes(type);
    // Stops the test here on a wrong count, since the next line indexes the first element.
    ASSERT_EQ(1u, subtypes.size());
    EXPECT_EQ("Sample.DerivedSettings", subtypes[0]->FullName());
}

} // namespace
