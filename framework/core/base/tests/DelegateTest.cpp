#include "framework/core/base/Delegate.h"

#include <gtest/gtest.h>

#include "framework/core/base/CallbackWalkList.h"

using namespace Vorex::Core;

namespace {
int g_calls = 0;
void Free() {
    ++g_calls;
}
void OtherFree() {}
struct Target {
    int calls = 0;
    void A() { ++calls; }
    void B() {}
};
} // namespace

TEST(DelegateTest, EqualWhenSameFunctionOnSameObject) {
    Target x, y;
    EXPECT_EQ(Action::From(&Free), Action::From(&Free));
    EXPECT_FALSE(Action::From(&Free) == Action::From(&OtherFree));
    EXPECT_EQ(Action::From(&x, &Target::A), Action::From(&x, &Target::A));
    EXPECT_FALSE(Action::From(&x, &Target::A) == Action::From(&y, &Target::A));
    EXPECT_FALSE(Action::From(&x, &Target::A) == Action::From(&x, &Target::B));
    Action lambda([] {});
    Action copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == Action([] {}));
    int key = 0;
    EXPECT_EQ(Action(&key, [] {}), Action(&key, [] {}));
}

TEST(DelegateTest, SharedTargetIsHeldWeakly) {
    auto target = std::make_shared<Target>();
    auto d = Action::From(target, &Target::A);
    d();
    EXPECT_EQ(target->calls, 1);
    target.reset();
    EXPECT_NO_THROW(d());
}

TEST(CallbackWalkListTest, RemovalBeforeTheCurrentPositionSkipsTheSlidingEntry) {
    CallbackWalkList<void()> list;
    std::vector<int> calls;
    int k0, k1, k2;
    Action a0(&k0, [&] { calls.push_back(0); });
    Action a1(&k1, [&] {
        calls.push_back(1);
        list.UnRegister(a0); // removes an entry before the current position
    });
    Action a2(&k2, [&] { calls.push_back(2); });
    list.Register(a0);
    list.Register(a1);
    list.Register(a2);
    list.Walk();
    EXPECT_EQ(calls, (std::vector<int>{0, 1})); // a2 slid into position 1 and is skipped this walk
    calls.clear();
    list.Walk();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}
