/*
 * Exercises the shared event manager by registering two recording listeners, sending events and
 * comparing the recorded strings with the expected order. Each test works on the instance returned
 * by Instance(), so the fixture starts a fresh process state around it. The listeners write to the
 * fixture's own journal, which makes order, repeats and missing deliveries all visible in one
 * comparison.
 */
#include "framework/core/kernel/EventMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core;

namespace {

class EventMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    // The listeners capture the fixture, so they must not stay registered after it is gone.
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    std::vector<std::string> calls;
    // Only the addresses of these two matter: they are the identities by which a and b are told
    // apart when one is removed.
    int keyA = 0, keyB = 0;
    // The payload must hold an int here, since any_cast throws on another type; b ignores its
    // payload and takes anything.
    EventAction a{&keyA, [this](const std::string& id, const std::any& p) {
                      calls.push_back("a:" + id + ":" + std::to_string(std::any_cast<int>(p)));
                  }};
    EventAction b{&keyB, [this](const std::string& id, const std::any&) { calls.push_back("b:" + id); }};
};

} // namespace

TEST_F(EventMgrTest, ListenersRunInOrderWithRepeatsAndLeaveByLastOccurrence) {
    auto& events = EventMgr::Instance();
    events.ListenEvent("hit", a);
    events.ListenEvent("hit", b);
    events.ListenEvent("hit", a);
    events.SendEvent("hit", 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:hit:3", "b:hit", "a:hit:3"}));
    calls.clear();
    events.UnListenEvent("hit", a); // the last a goes
    events.SendEvent("hit", 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:hit:4", "b:hit"}));
}

TEST_F(EventMgrTest, UnknownEventsAndListenersAreIgnored) {
    auto& events = EventMgr::Instance();
    events.UnListenEvent("none", a);
    events.SendEvent("none", 1);
    events.ListenEvent("hit", b);
    // Removing a, which was never registered for this event, must leave b in place and raise
    // nothing.
    events.UnListenEvent("hit", a);
    events.UnListenEvent("hit", b);
    events.SendEvent("hit", 1);
    EXPECT_TRUE(calls.empty());
    ASSERT_NE(events.Find("hit"), nullptr); // an event without listeners stays
    EXPECT_FALSE(events.Find("hit")->HasListeners());
}

TEST_F(EventMgrTest, NextFrameSendDeliversNothing) {
    auto& events = EventMgr::Instance();
    events.ListenEvent("hit", b);
    events.SendEventNextFrame("hit", 1);
    events.Update();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventMgrTest, ListenerMayChangeListenersDuringDelivery) {
    auto& events = EventMgr::Instance();
    int key = 0;
    EventAction leaver{&key, [&](const std::string&, const std::any&) {
                           calls.push_back("leaver");
                           events.UnListenEvent("hit", b);
                           events.ListenEvent("other", b);
                       }};
    events.ListenEvent("hit", leaver);
    events.ListenEvent("hit", b);
    events.SendEvent("hit", 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"leaver", "b:hit"})); // this delivery used the listeners it began with
    calls.clear();
    events.SendEvent("hit", 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"leaver"}));
}
