/*
 * Checks the bridge that carries calls from C++ to host classes registered under Java class names:
 * lookup, calls, results, errors and handle counts. The fixture starts from a fresh process state,
 * points the application at a temporary folder and registers a small counter class. Calls go
 * through an AndroidJavaClass or AndroidJavaObject wrapper to the host side, and the answers are
 * checked together with the bridge's handle counts and the journal. Wrappers must be gone when a
 * test body ends, because the teardown expects no open handles.
 */
#include "platform/android/JavaBridge.h"

#include <gtest/gtest.h>
#include <limits>
#include <sys/statvfs.h>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/android/DiskUtilsHostClass.h"
#include "platform/android/ScriptedHostClass.h"
#include "platform/engine/Application.h"
#include "platform/journal/Journal.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;

namespace {

constexpr const char* kDisk = DiskUtilsHostClass::kClassName;
constexpr const char* kCounter = "com.example.Counter";

// A host object with a running total, so a test can tell from the value whether two handles reach
// the same instance. Unknown methods and unmatched arguments go on to HostObject::Call.
class Counter : public HostObject {
public:
    explicit Counter(std::int32_t start) : m_value(start) {}
    std::string JavaClassName() const override { return kCounter; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        // The argument must hold exactly std::int32_t. The compound assignment returns the new
        // total, so a start of 5 and add(3) answer 8.
        if (method == "add" && args.size() == 1 && std::holds_alternative<std::int32_t>(args[0]))
            return m_value += std::get<std::int32_t>(args[0]);
        if (method == "label")
            return std::string("counter ") + std::to_string(m_value);
        if (method == "self")
            return std::shared_ptr<HostObject>(shared_from_this_hack());
        return HostObject::Call(method, args);
    }
    // Weak, since a strong pointer to itself would keep the object alive for ever. It can only be
    // filled in once make_shared has returned, so both factories in SetUp assign it.
    std::weak_ptr<HostObject> self;

private:
    std::shared_ptr<HostObject> shared_from_this_hack() { return self.lock(); }
    std::int32_t m_value;
};

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        ApplicationConfig config;
        config.persistentDataPath = m_dir.Path();
        Application::Configure(config);
        auto counterClass = std::make_shared<ScriptedHostClass>();
        counterClass->OnNew([](const std::vector<JavaValue>& args) -> std::shared_ptr<HostObject> {
            auto c = std::make_shared<Counter>(args.empty() ? 0 : std::get<std::int32_t>(args.at(0)));
            c->self = c;
            return c;
        });
        counterClass->OnStatic("create", [](const std::vector<JavaValue>&) -> JavaValue {
            auto c = std::make_shared<Counter>(100);
            c->self = c;
            return std::shared_ptr<HostObject>(c);
        });
        JavaBridge::RegisterClass(kCounter, counterClass);
    }
    void TearDown() override {
        // Runs after the locals of the test body are destroyed, so a count other than 0 means a
        // handle outlived its wrapper.
        EXPECT_EQ(JavaBridge::TotalOpenHandles(), 0) << "a handle leaked";
        Vorex::Testing::FreshProcess();
    }
    Vorex::Testing::TempFolder m_dir;
};

} // namespace

TEST_F(JavaBridgeTest, DiskUtilsAnswersFromStatvfsOfTheWritableFolder) {
    struct statvfs st {};
    ASSERT_EQ(::statvfs(m_dir.Path().c_str(), &st), 0);
    const std::uint64_t mb = 1024 * 1024;
    AndroidJavaClass disk(kDisk);
    EXPECT_EQ(JavaBridge::OpenHandleCount(kDisk), 1);
    auto total = disk.CallStatic<std::int32_t>("totalSpace", true);
    auto available = disk.CallStatic<std::int32_t>("availableSpace", true);
    auto busy = disk.CallStatic<std::int32_t>("busySpace", false); // no temp folder: the writable one
    EXPECT_EQ(total, DiskUtilsHostClass::ToMegabytes(st.f_blocks * st.f_frsize));
    EXPECT_NEAR(available, double(st.f_bavail * st.f_frsize / mb), 64); // others write meanwhile
    EXPECT_NEAR(busy, double((st.f_blocks - st.f_bfree) * st.f_frsize / mb), 64);
    EXPECT_LE(available, total);

    EXPECT_THROW(disk.CallStatic<std::int32_t>("availableSpace", 1), JavaException); // int, not boolean
    EXPECT_THROW(disk.CallStatic<std::int32_t>("availableSpace"), JavaException);
    EXPECT_THROW(disk.CallStatic<std::int64_t>("freeSpace", true), JavaException);
    // The host call itself succeeds here, but its int result can't be read as a string. It is
    // journaled like the first totalSpace call, which is why two entries are expected below.
    EXPECT_THROW(disk.CallStatic<std::string>("totalSpace", true), JavaException); // result type
    // 2^62 bytes are 2^42 megabytes, too many for an int32, so the result is capped at its
    // maximum. One byte under a megabyte rounds down to 0.
    EXPECT_EQ(DiskUtilsHostClass::ToMegabytes(std::uint64_t(1) << 62), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(DiskUtilsHostClass::ToMegabytes(mb - 1), 0);

    auto calls = Journal::Find(JavaBridge::kJournalFacility, std::string(kDisk) + ".totalSpace");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"true"});
}

TEST_F(JavaBridgeTest, ScriptedClassReplacesTheBuiltInUntilReset) {
    auto fake = std::make_shared<ScriptedHostClass>();
    fake->ReturnStatic("availableSpace", std::int32_t{2047});
    fake->OnStatic("busySpace", [](const std::vector<JavaValue>&) -> JavaValue { return std::int32_t{-1}; });
    JavaBridge::RegisterClass(kDisk, fake);
    {
        AndroidJavaClass disk(kDisk);
        EXPECT_EQ(disk.CallStatic<std::int32_t>("availableSpace", true), 2047);
        EXPECT_EQ(disk.CallStatic<std::int32_t>("busySpace", true), -1);
        try {
            // The fake has no totalSpace and the built-in one is not used as a fallback. The error
            // names the method with the Java type of its argument.
            disk.CallStatic<std::int32_t>("totalSpace", false);
            ADD_FAILURE();
        } catch (const JavaException& e) {
            EXPECT_EQ(e.what(), "java.lang.NoSuchMethodError: " + std::string(kDisk) + ".totalSpace(boolean)");
        }
    }
    // The inner block has already released its handle. After the reset the name leads to the
    // built-in class again, so totalSpace answers instead of throwing.
    JavaBridge::ResetForTests();
    AndroidJavaClass disk(kDisk);
    EXPECT_NE(disk.CallStatic<std::int32_t>("totalSpace", true), 2047);
}

TEST_F(JavaBridgeTest, HandlesAreReleasedOnEveryPath) {
    // No destructor runs for an object whose constructor throws, so a handle counted before the
    // throw would stay open.
    EXPECT_THROW(AndroidJavaClass("com.example.Missing"), JavaException);
    EXPECT_THROW(AndroidJavaObject("com.example.Missing"), JavaException);
    EXPECT_EQ(JavaBridge::TotalOpenHandles(), 0);
    {
        AndroidJavaObject counter(kCounter, 5);
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 1);
        EXPECT_EQ(counter.Call<std::int32_t>("add", 3), 8);
        EXPECT_EQ(counter.Call<std::string>("label"), "counter 8");
        AndroidJavaObject same = counter.Call<AndroidJavaObject>("self"); // a second handle, same object
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 2);
        AndroidJavaObject moved = std::move(same);
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 2);
        EXPECT_EQ(moved.Call<std::int32_t>("add", 1), 9);
        moved.Dispose();
        // A second Dispose releases nothing: the count stays at 1, for counter, rather than
        // falling to 0.
        moved.Dispose();
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 1);
        EXPECT_THROW(moved.Call<std::int32_t>("add", 1), JavaException);
        EXPECT_THROW(counter.Call<std::int32_t>("nothing"), JavaException); // the handle stays open
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 1);
    }
    EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 0);
    {
        AndroidJavaClass cls(kCounter);
        AndroidJavaObject made = cls.CallStatic<AndroidJavaObject>("create");
        EXPECT_EQ(made.Call<std::int64_t>("add", 1), 101); // an int result widens to long
        // Class and object handles share one count per class name: one for cls, one for made.
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 2);
        AndroidJavaClass other = std::move(cls);
        EXPECT_TRUE(cls.IsDisposed());
        EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 2);
    }
}

TEST_F(JavaBridgeTest, FailNextRaisesOnceForThatCallOnly) {
    AndroidJavaClass disk(kDisk);
    JavaBridge::FailNext(kDisk, "availableSpace", "java.io.IOException: storage gone");
    EXPECT_EQ(disk.CallStatic<std::int32_t>("totalSpace", true) >= 0, true); // another method is untouched
    try {
        disk.CallStatic<std::int32_t>("availableSpace", true);
        ADD_FAILURE();
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.io.IOException: storage gone");
    }
    EXPECT_NO_THROW(disk.CallStatic<std::int32_t>("availableSpace", true));

    // The constructor goes by its JVM name here. The failed creation uses the failure up and
    // leaves no handle, so the next one works.
    JavaBridge::FailNext(kCounter, "<init>");
    EXPECT_THROW(AndroidJavaObject(kCounter, 1), JavaException);
    EXPECT_EQ(JavaBridge::OpenHandleCount(kCounter), 0);
    AndroidJavaObject counter(kCounter, 1);
    JavaBridge::FailNext(kCounter, "add");
    // Failures for one method add up: two are armed, so two calls throw. Neither changes the
    // object, so the total is still 1 and the third call gives 2.
    JavaBridge::FailNext(kCounter, "add");
    EXPECT_THROW(counter.Call<std::int32_t>("add", 1), JavaException);
    EXPECT_THROW(counter.Call<std::int32_t>("add", 1), JavaException);
    EXPECT_EQ(counter.Call<std::int32_t>("add", 1), 2);
}

TEST_F(JavaBridgeTest, HostExceptionsArriveAsJavaExceptions) {
    auto broken = std::make_shared<ScriptedHostClass>();
    broken->OnStatic("explode", [](const std::vector<JavaValue>&) -> JavaValue { throw std::runtime_error("boom"); });
    broken->OnField("VERSION", std::string("1.2"));
    JavaBridge::RegisterClass("com.example.Broken", broken);
    AndroidJavaClass cls("com.example.Broken");
    try {
        cls.CallStatic("explode", 1.5, 2.5f, std::int64_t{7}, "text", false);
        ADD_FAILURE();
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.RuntimeException: boom");
    }
    // The call is journaled although it threw, with each argument turned to text.
    auto call = Journal::Last(JavaBridge::kJournalFacility, "com.example.Broken.explode");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, (std::vector<std::string>{"1.5", "2.5", "7", "text", "false"}));
    EXPECT_EQ(cls.GetStatic<std::string>("VERSION"), "1.2");
    EXPECT_THROW(cls.GetStatic<std::string>("MISSING"), JavaException);
}
