// Run-time type ids: the order of first requests, one id under concurrent first requests (real threads), the
// common space's 16-bit limit and the subtype test over the registry's bases and interfaces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app-core/util/CommonTypeID.h"
#include "app-core/util/TypeIDProvider.h"
#include "app-core/util/tests/InChild.h"

namespace {

using OrbCore::CommonTypeID;
using OrbCore::CommonTypeIDOf;
using OrbCore::TypeIDProvider;
using Platform::Reflection::Type;
using Platform::Reflection::TypeOf;

constexpr const char* kChildEnv = "APP_CORE_TYPE_IDS_CHILD";

TEST(TypeIDProvider, NumbersTypesInOrderOfFirstRequest) {
    struct A {};
    struct B {};
    TypeIDProvider provider;
    EXPECT_EQ(provider.GetTypeID<A>(), 1);
    EXPECT_EQ(provider.GetTypeID<B>(), 2);
    EXPECT_EQ(provider.GetTypeID<A>(), 1);
    // Another provider numbers on its own.
    TypeIDProvider other;
    EXPECT_EQ(other.GetTypeID<B>(), 1);
}

TEST(TypeIDProvider, ConcurrentFirstRequestsShareOneId) {
    constexpr int kThreads = 8;
    constexpr int kTypes = 64;
    // The types are made before any thread starts and held by pointer, so all threads ask about
    // the same 64 objects.
    std::vector<std::unique_ptr<Type>> types;
    for (int i = 0; i < kTypes; ++i)
        types.push_back(std::make_unique<Type>());
    for (int round = 0; round < 20; ++round) {
        // A fresh provider per round makes all 64 ids unassigned again, giving the threads twenty
        // chances to collide on a first request.
        TypeIDProvider provider;
        // Each thread writes its own row, so the results need no lock; they are read after the
        // joins.
        std::vector<std::vector<std::int32_t>> seen(kThreads, std::vector<std::int32_t>(kTypes));
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Holds the threads until all eight have arrived, so that their requests overlap.
                start.arrive_and_wait();
                for (int i = 0; i < kTypes; ++i)
                    seen[t][i] = provider.GetTypeID(*types[i]);
            });
        for (auto& thread : threads)
            thread.join();
        // Ids count from 1, so slot 0 stays unused; the range asserts below must come before the
        // id is used as an index.
        std::vector<bool> used(kTypes + 1, false);
        for (int i = 0; i < kTypes; ++i) {
            const std::int32_t id = seen[0][i];
            ASSERT_GE(id, 1);
            ASSERT_LE(id, kTypes);
            EXPECT_FALSE(used[id]) << "id " << id << " given to two types";
            used[id] = true;
            for (int t = 1; t < kThreads; ++t)
                ASSERT_EQ(seen[t][i], id) << "type " << i << " got two ids";
        }
        struct Next {};
        // 64 distinct ids within 1 to 64 leave no gap, so the next type gets 65: losing a race
        // must not use up a number.
        EXPECT_EQ(provider.GetTypeID<Next>(), kTypes + 1);
    }
}

TEST(CommonTypeID, FailsAtTheSeventeenthBit) {
    ASSERT_TRUE(OrbCore::Testing::PassesInChild("CommonTypeIDChild.OverflowsAt65536", kChildEnv));
}

// Uses up the 16-bit ids of the provider shared by the whole process, so it runs in a child: in
// the same process, tests that ask for a new common id afterwards would get the overflow error.
TEST(CommonTypeIDChild, OverflowsAt65536) {
    if (std::getenv(kChildEnv) == nullptr)
        GTEST_SKIP() << "runs as a child of CommonTypeID.FailsAtTheSeventeenthBit";
    std::vector<std::unique_ptr<Type>> types;
    auto fresh = [&types]() -> const Type& { return *types.emplace_back(std::make_unique<Type>()); };
    // Stops on the id given rather than on a count, so ids handed out earlier in the process do
    // not matter; the next type gets 65535, the largest 16-bit value.
    while (OrbCore::CommonTypeIDProvider::provider().GetTypeID(fresh()) < 65534) {
    }
    const Type& last = fresh();
    EXPECT_EQ(CommonTypeID::GetTypeID(last), 65535);
    const Type& beyond = fresh();
    EXPECT_THROW(CommonTypeID::GetTypeID(beyond), std::overflow_error);
    // Asking again throws again: a type that failed is not left with an id that a later request
    // could return.
    EXPECT_THROW(CommonTypeID::GetTypeID(beyond), std::overflow_error);
    EXPECT_EQ(CommonTypeID::GetTypeID(last), 65535);
}

struct IShape {};
struct IRound : IShape {};
struct Base {};
struct Circle : Base, IRound {};
struct Unrelated {};

void RegisterShapes() {
    Platform::Reflection::TypeRegistry::EnsureModule("AppCoreTest.Shapes", [](Platform::Reflection::ModuleBuilder& m) {
        m.Interface<IShape>("Test.IShape");
        m.Interface<IRound>("Test.IRound").Implements<IShape>();
        m.Class<Base>("Test.Base");
        // Circle names only IRound; IShape is reached through IRound's own registration, which the
        // subtype test below relies on.
        m.Class<Circle>("Test.Circle").Base<Base>().Implements<IRound>();
        m.Class<Unrelated>("Test.Unrelated");
    });
}

TEST(CommonTypeID, SubTypeTestCoversItselfBasesAndInterfaces) {
    RegisterShapes();
    const int unrelated = CommonTypeID::GetTypeID<Unrelated>();
    EXPECT_TRUE(CommonTypeIDOf<Circle>::S_IsSubTypeOf(CommonTypeIDOf<Circle>::id()));
    for (int id : {int(CommonTypeID::GetTypeID<Base>()), int(CommonTypeID::GetTypeID<IRound>()),
                   int(CommonTypeID::GetTypeID<IShape>()), int(CommonTypeID::GetTypeID(Type::Object()))})
        EXPECT_TRUE(CommonTypeIDOf<Circle>::S_IsSubTypeOf(id)) << id;
    EXPECT_FALSE(CommonTypeIDOf<Circle>::S_IsSubTypeOf(unrelated));
    // Neither this number nor -1 can be an id, being above 65535 and below 1, and the test answers
    // false instead of failing.
    EXPECT_FALSE(CommonTypeIDOf<Circle>::S_IsSubTypeOf(100000));
    EXPECT_FALSE(CommonTypeIDOf<Circle>::S_IsSubTypeOf(-1));
    EXPECT_FALSE(CommonTypeIDOf<Base>::S_IsSubTypeOf(CommonTypeIDOf<Circle>::id()));
    EXPECT_EQ(CommonTypeIDOf<Circle>::id(), CommonTypeID::GetTypeID<Circle>());
}

} // namespace
