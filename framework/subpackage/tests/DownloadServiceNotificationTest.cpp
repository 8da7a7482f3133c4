// Download notifications against the content server: a transfer held by a stall at a chosen byte, the game's
// focus driven through the engine, the waits of the background loop on the manual wait clock, and what reached
// the system's notifications read from the platform journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/testing/WaitUntil.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::SubpackageTest;
using namespace std::chrono_literals;
using Platform::DownloaderHostClasses;
using Platform::Journal;
using Platform::WaitClock;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;

constexpr std::size_t kMiB = 1 << 20;

class DownloadServiceNotificationTest : public DownloadServiceFixture {
protected:
    void SetUp() override {
        DownloadServiceFixture::SetUp();
        // The platform says the app is in the background once the engine loses focus.
        Journal::SetAnswer(DownloaderHostClasses::kBackgroundKey, "true");
        WaitClock::UseManual();
    }

    // One tag "t": `placed` bytes already on disk from an earlier run and `fetched` bytes to download, whose
    // response stalls after `stallAfter` bytes. The downloader writes (and counts) what it holds in steps of
    // 1 MiB, so the stall points are whole MiB.
    void PublishStalled(std::size_t placed, std::size_t fetched, std::uint64_t stallAfter) {
        CB::SubpackageBuildDescription d;
        if (placed > 0)
            d.resources.push_back({"placed", RandomBytes(placed, 1), true, {"t"}});
        d.resources.push_back({"fetched", RandomBytes(fetched, 2), true, {"t"}});
        Publish(d);
        if (placed > 0) {
            std::filesystem::create_directories(std::filesystem::path(BundlePath("placed")).parent_path());
            Platform::FileSystem::WriteAllBytes(BundlePath("placed"), d.resources[0].bytes);
        }
        server->AddFault(
            FaultRule{.kind = ContentServerFault::Stall, .path = "/", .prefix = true, .afterBytes = stallAfter});
    }

    // Downloads "t" until the stall holds it with `received` bytes fetched.
    ::testing::AssertionResult DownloadUntilStalled(std::int64_t received) {
        service->DownloadSubpackage(1, Recorder(), -1, false, {"t"});
        if (StepUntil([&] {
                return service->CurrentState() == SubState::Downloading &&
                       service->HttpService()->CompleteSize() == received;
            }))
            return ::testing::AssertionSuccess();
        std::string requests;
        for (const auto& r : server->Requests())
            requests += r.method + " " + r.path + " " + r.range + " " + std::to_string(r.bodyBytes) + "; ";
        std::string lines;
        for (const auto& e : log->Entries())
            lines += e.message + " | ";
        return ::testing::AssertionFailure()
               << "fetched " << service->HttpService()->CompleteSize() << " state "
               << static_cast<int>(service->CurrentState()) << " requests " << requests << " log " << lines;
    }

    // Outside a frame, on the main thread: the focus callbacks run now, and no frame updates anything.
    void LoseFocus() { engine->SetFocus(false); }

    void Finish() {
        server->ClearFaults();
        server->ReleaseStalls();
        ASSERT_TRUE(StepUntilState(SubState::Idle));
    }

    static std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (const auto& e : Journal::Find(DownloaderHostClasses::kNotificationsFacility, "Show"))
            texts.push_back(e.args.at(1));
        return texts;
    }
};

TEST(DownloadServiceSpeedText, ReadsInBytesKilobytesOrMegabytesPerSecond) {
    const std::pair<double, const char*> cases[] = {
        {0, "0B/S"},
        {1023.9, "1023B/S"},
        {1024, "1.00KB/S"},
        {1536, "1.50KB/S"},
        {1048575, "1024.00KB/S"},
        {1048576, "1.00MB/S"},
        {5.5 * 1048576, "5.50MB/S"},
    };
    for (const auto& [bytesPerSecond, text] : cases)
        EXPECT_EQ(DownloadService::SpeedText(bytesPerSecond), text) << bytesPerSecond;
}

TEST_F(DownloadServiceNotificationTest, OnlyTheHighestPercentReachedShowsAndOnesPassedAtPlanNever) {
    // 2 of 4 MiB are in place when the batch is planned (500 per mille); the stall holds it at 3 MiB (750).
    PublishStalled(2 * kMiB, 2 * kMiB, kMiB);
    MakeService();
    Platform::LogCapture refusals;
    service->AddPercentNotification("t", 0, "never");
    service->AddPercentNotification("t", 1000, "never");
    service->AddPercentNotification("", 100, "never");
    service->AddPercentNotification("t", 100, "");
    EXPECT_TRUE(refusals.HasContaining(Platform::LogLevel::Error, std::string(DownloadService::kInvalidPercent) + "0"));
    EXPECT_TRUE(
        refusals.HasContaining(Platform::LogLevel::Error, std::string(DownloadService::kInvalidPercent) + "1000"));
    EXPECT_TRUE(refusals.HasContaining(Platform::LogLevel::Error, DownloadService::kInvalidNotificationTag));
    EXPECT_TRUE(refusals.HasContaining(Platform::LogLevel::Error, DownloadService::kInvalidNotificationStr));
    const auto refusedPercents = [&] {
        const auto entries = refusals.Entries();
        return std::count_if(entries.begin(), entries.end(), [](const Platform::LogEntry& e) {
            return e.message.rfind(DownloadService::kInvalidPercent, 0) == 0;
        });
    };
    service->AddPercentNotification("t", 1, "first tenth");
    service->AddPercentNotification("t", 999, "almost");
    service->AddPercentNotification("t", 300, "passed before the plan");
    service->AddPercentNotification("t", 600, "lower of two");
    service->AddPercentNotification("t", 700, "higher of two, old text");
    service->AddPercentNotification("t", 700, "higher of two");
    EXPECT_EQ(refusedPercents(), 2) << "1 and 999 are accepted";

    ASSERT_TRUE(DownloadUntilStalled(kMiB));
    LoseFocus();
    // Past the least time between two checks: 600 and 700 are reached in the same update.
    WaitClock::Advance(400ms);
    engine->Step(0.05f);
    EXPECT_EQ(Shown(), std::vector<std::string>{"higher of two"});
    // Later checks, from the frames and the background loop, find nothing more reached.
    for (int i = 0; i < 4; ++i) {
        WaitClock::Advance(400ms);
        engine->Step(0.05f);
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"higher of two"});
    Finish();
}

TEST_F(DownloadServiceNotificationTest, TheBackgroundLoopShowsProgressWithSpeedUntilFocusComesBack) {
    PublishStalled(0, 4 * kMiB, kMiB);
    MakeService();
    service->SetShowBackgroundDownloadProgress(true, "Downloading ", "Waiting for Wi-Fi", true);
    // Not a change: the first texts stay.
    service->SetShowBackgroundDownloadProgress(true, "Other ", "Other", false);
    ASSERT_TRUE(DownloadUntilStalled(kMiB));
    EXPECT_EQ(Journal::Count(DownloaderHostClasses::kNotificationsFacility, "ShowProgress"), 0u)
        << "nothing shows while the game has focus";

    LoseFocus();
    EXPECT_EQ(service->BackgroundLoopCount(), 1);
    ASSERT_TRUE(WaitUntil([] {
        const auto waits = WaitClock::PendingWaits();
        return std::count(waits.begin(), waits.end(), WaitClock::Duration(DownloadService::kNotifyFirstWait)) == 1;
    })) << "the loop sleeps before its first turn";
    // One second after the first speed sample, 1 MiB later; the loop's first wait (500 ms) ends too.
    WaitClock::Advance(1000ms);
    ASSERT_TRUE(
        WaitUntil([] { return Journal::Count(DownloaderHostClasses::kNotificationsFacility, "ShowProgress") > 0; }));
    const auto shown = *Journal::Last(DownloaderHostClasses::kNotificationsFacility, "ShowProgress");
    ASSERT_EQ(shown.args.size(), 6u);
    EXPECT_EQ(shown.args[1], "Downloading 1.00MB/S");
    EXPECT_EQ(shown.args[3], "10000");
    EXPECT_EQ(shown.args[4], "2500");

    // Losing focus again starts a newer loop, which ends the older one.
    LoseFocus();
    ASSERT_TRUE(WaitUntil([&] { return service->BackgroundLoopCount() == 1; }))
        << service->BackgroundLoopCount() << " waits " << WaitClock::PendingWaits().size() << " first "
        << (WaitClock::PendingWaits().empty() ? -1 : WaitClock::PendingWaits().front().count());

    const auto cancelled = Journal::Count(DownloaderHostClasses::kNotificationsFacility, "Cancel");
    engine->SetFocus(true);
    EXPECT_GT(Journal::Count(DownloaderHostClasses::kNotificationsFacility, "Cancel"), cancelled);
    ASSERT_TRUE(WaitUntil([&] { return service->BackgroundLoopCount() == 0; }));
    Finish();
}

TEST_F(DownloadServiceNotificationTest, AServiceDroppedWhileItsBackgroundLoopWaitsEndsTheLoopUntouched) {
    PublishStalled(0, 4 * kMiB, kMiB);
    MakeService();
    service->SetShowBackgroundDownloadProgress(true, "Downloading ", "Waiting for Wi-Fi", true);
    ASSERT_TRUE(DownloadUntilStalled(kMiB));
    LoseFocus();
    const auto loopWaits = [] {
        const auto waits = WaitClock::PendingWaits();
        return std::count(waits.begin(), waits.end(), WaitClock::Duration(DownloadService::kNotifyFirstWait));
    };
    ASSERT_TRUE(WaitUntil([&] { return loopWaits() == 1; }));
    const auto shown = Journal::Count(DownloaderHostClasses::kNotificationsFacility, "ShowProgress");

    service.reset();
    // The dropped service wakes its loop, whose turn finds the service gone and shows nothing.
    ASSERT_TRUE(WaitUntil([&] { return loopWaits() == 0; }));
    WaitClock::Advance(1000ms);
    EXPECT_EQ(Journal::Count(DownloaderHostClasses::kNotificationsFacility, "ShowProgress"), shown);
    server->ReleaseStalls();
}

TEST_F(DownloadServiceNotificationTest, ABatchWithATotalOfZeroShowsNothingAndRaisesNothing) {
    CB::SubpackageBuildDescription d;
    d.resources.push_back({"empty", {}, true, {"t"}});
    Publish(d);
    MakeService();
    service->AddPercentNotification("t", 500, "half");
    service->DownloadSubpackage(1, Recorder(), -1, false, {"t"});
    LoseFocus();
    // Past the least time between two checks before every frame, so the frame that finds the plan ready (a
    // total of 0: nothing to fetch) checks the percents against it.
    ASSERT_TRUE(StepUntil([&] {
        WaitClock::Advance(400ms);
        return service->CurrentState() == SubState::Idle;
    }));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(log->Count(Platform::LogLevel::Exception), 0u);
    EXPECT_TRUE(service->IsSubpackageReady("t"));
}

} // namespace
