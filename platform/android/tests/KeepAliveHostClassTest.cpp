/*
 * Drives the keep-alive class through the bridge and checks that its one manager holds the on/off
 * state and that each change is written to the journal.
 */
#include "platform/android/KeepAliveHostClass.h"

#include <gtest/gtest.h>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/journal/Journal.h"
#include "platform/testing/FreshProcess.h"

using namespace Platform;

TEST(KeepAliveHostClassTest, ManagerKeepsItsStateAndRecordsEachChange) {
    Vorex::Testing::FreshProcess();
    {
        AndroidJavaClass keepAlive(KeepAliveHostClass::kClassName);
        EXPECT_EQ(keepAlive.CallStatic<std::int32_t>("GetKeepAliveNotificationId"),
                  KeepAliveHostClass::kNotificationId);
        auto manager = keepAlive.CallStatic<AndroidJavaObject>("getInstance");
        EXPECT_FALSE(manager.Call<bool>("IsOn"));
        manager.Call("TurnOn", std::string("Downloading"));
        // This second getInstance goes through a handle of its own, so it can only see the state
        // if both handles reach the same manager. The temporary handle ends with the statement.
        EXPECT_TRUE(keepAlive.CallStatic<AndroidJavaObject>("getInstance").Call<bool>("IsOn")); // one manager
        manager.Call("TurnOff");
        EXPECT_FALSE(manager.Call<bool>("IsOn"));
    }
    auto turnOn = Journal::Find(KeepAliveHostClass::kJournalFacility, "TurnOn");
    ASSERT_EQ(turnOn.size(), 1u);
    EXPECT_EQ(turnOn[0].args, (std::vector<std::string>{"Downloading"}));
    EXPECT_EQ(Journal::Find(KeepAliveHostClass::kJournalFacility, "TurnOff").size(), 1u);
    // The inner block has released the class and manager handles by now, so none may be left.
    EXPECT_EQ(JavaBridge::TotalOpenHandles(), 0);
    Vorex::Testing::FreshProcess();
}
