// Urgent downloads of the subpackage download service against the content server: one transfer per file, chained
// callbacks, files already in place, unknown names, batch remote loading and the multi-range probe.
#include <gtest/gtest.h>

#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::SubpackageTest;
using ErrorType = Vorex::Core::Service::Http::ErrorType;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;

// Base bundles come first, so resource index i is base_i for 0 to 3, and tests compare downloaded
// files with d.resources[1] and d.resources[3]. Putting the heroes first would break those
// lookups. Only "heroes" is optional.
CB::SubpackageBuildDescription Bundles() {
    CB::SubpackageBuildDescription d;
    d.resources = Resources("base_", 4, 6000, "base");
    for (auto& r : Resources("hero_", 2, 5000, "heroes"))
        d.resources.push_back(std::move(r));
    d.optionalTags = {"heroes"};
    return d;
}

// One callback call; its position in the answers vector is the order of arrival.
struct Answer {
    std::string who, res;
    ErrorType error;
};

class DownloadServiceUrgentTest : public DownloadServiceFixture {
protected:
    // The lambda copies who but holds a bare this, so the fixture has to outlive every pending
    // request. It locks because callbacks may run on HTTP threads while the test thread polls.
    DownloadService::UrgentDownloadCallback Callback(const std::string& who) {
        return [this, who](const std::string& res, ErrorType e) {
            std::lock_guard lock(answerMutex);
            answers.push_back({who, res, e});
        };
    }
    // Returns a copy, so a test can index the result without the lock while later callbacks
    // append.
    std::vector<Answer> Answers() {
        std::lock_guard lock(answerMutex);
        return answers;
    }
    // Counts real transfers of a chunk. A range containing "0-0,", such as bytes=0-0,100-100,
    // marks the multi-range probe and is left out, since it would otherwise break the exact counts
    // of 1 and 0.
    std::size_t GetsOf(const std::string& chunk) const {
        std::size_t n = 0;
        for (const auto& r : server->Requests())
            n += r.method == "GET" && r.path == "/" + chunk && r.range.find("0-0,") == std::string::npos;
        return n;
    }
    // Goes through the fixture's service, so tests call it only after MakeService. A failed lookup
    // is recorded by EXPECT_TRUE but does not stop the test.
    std::string ChunkOf(const std::string& res) {
        std::int32_t crc = 0;
        std::uint32_t size = 0;
        std::string chunk;
        std::int64_t from = 0;
        std::vector<std::string> tags;
        EXPECT_TRUE(service->TryGetBundleInfo(res, crc, size, chunk, from, tags)) << res;
        return chunk;
    }

    std::mutex answerMutex;
    std::vector<Answer> answers; // under answerMutex
};

TEST_F(DownloadServiceUrgentTest, TwoRequestsForOneFileMakeOneTransferAndBothCallbacksInRequestOrder) {
    const auto d = Bundles();
    Publish(d);
    auto s = MakeService();
    s->AddUrgentResDownloadTask("base_1", Callback("first"));
    s->AddUrgentResDownloadTask("base_1", Callback("second"));
    // ASSERT rather than EXPECT, because the lines below index got[0] and got[1].
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 2; }));
    const auto got = Answers();
    EXPECT_EQ(got[0].who, "first");
    EXPECT_EQ(got[1].who, "second");
    for (const auto& a : got) {
        EXPECT_EQ(a.res, "base_1");
        EXPECT_EQ(a.error, ErrorType::None);
    }
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath("base_1")), d.resources[1].bytes);
    EXPECT_EQ(GetsOf(ChunkOf("base_1")), 1u);

    // In place now: answered at the next pump without a transfer. An unknown name is an exception.
    server->ClearLog();
    Platform::LogCapture log;
    s->AddUrgentResDownloadTask("base_1", Callback("again"));
    s->AddUrgentResDownloadTask("no_such_bundle", Callback("unknown"));
    // Answers accumulate over the test: two from the first part plus these two make 4, so the new
    // ones sit at indices 2 and 3.
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 4; }));
    EXPECT_EQ(Answers()[2].error, ErrorType::None);
    EXPECT_EQ(Answers()[3].error, ErrorType::Exception);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Can not find urgent download bundle:no_such_bundle"));
    EXPECT_EQ(GetsOf(ChunkOf("base_1")), 0u);
}

TEST_F(DownloadServiceUrgentTest, ACallbackMayAskForAFileInFlight) {
    const auto d = Bundles();
    Publish(d);
    auto s = MakeService();
    // hero_1 is held by the server while base_0 arrives; base_0's callback, on an HTTP thread, asks for hero_1,
    // which is in flight: its callback joins the chain and the lock is free for it.
    const int stall = server->AddFault(FaultRule{.kind = ContentServerFault::Stall,
                                                 .path = "/" + ChunkOf("hero_1"),
                                                 .afterBytes = 10,
                                                 .stallFor = std::chrono::seconds(120)});
    s->AddUrgentResDownloadTask("hero_1", Callback("hero"));
    s->AddUrgentResDownloadTask("base_0", [this, s](const std::string& res, ErrorType e) {
        // Callback releases answerMutex before it returns, so the nested request below is made
        // without that lock held.
        Callback("base")(res, e);
        s->AddUrgentResDownloadTask("hero_1", Callback("from callback"));
    });
    // With hero_1 stalled, the single answer can only be base_0's, which fixes it at index 0.
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 1; }));
    // The rule goes before the release, so a later request for the chunk cannot stall on it again.
    server->RemoveFault(stall);
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 3; }));
    const auto got = Answers();
    EXPECT_EQ(got[1].who, "hero");
    EXPECT_EQ(got[2].who, "from callback");
    EXPECT_EQ(got[2].error, ErrorType::None);
    // Only one of the two hero files was requested, so the tag is neither untouched nor complete.
    EXPECT_EQ(s->GetOptionalTagState("heroes"), Vorex::Core::Service::OptionalTagState::Process)
        << "an optional tag holding an urgently fetched file is in process";
}

TEST_F(DownloadServiceUrgentTest, BatchRemoteLoadingHoldsRequestsForAtMostFiveSeconds) {
    const auto d = Bundles();
    Publish(d);
    auto s = MakeService();
    Platform::LogCapture log;
    s->BeginBatchRemoteLoading(0);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Invalid Batch Remote Loading Timeout:0"));

    // Asks for 30 seconds, well above the five-second cap, so that the cap and not the argument
    // ends the hold.
    s->BeginBatchRemoteLoading(30);
    s->AddUrgentResDownloadTask("base_2", Callback("held"));
    s->AddUrgentResDownloadTask("base_3", Callback("held"));
    // 95 frames of 0.05 s stop 0.25 s short of the cap, leaving five frames of margin.
    for (int frame = 0; frame < 95; ++frame) // 4.75 s of frames
        engine->Step(0.05f);
    EXPECT_TRUE(server->Requests().empty()) << "requests gather while batch loading is on";
    // Nothing here ends the batch explicitly; the held requests have to go out as StepUntil keeps
    // stepping.
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 2; }));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath("base_3")), d.resources[3].bytes);
}

TEST_F(DownloadServiceUrgentTest, TheMultiRangeProbeAsksForTheLastResourceBeyond4096Bytes) {
    CB::SubpackageBuildDescription d;
    d.resources = Resources("big_", 2, 6000, "base");
    // The last resource has only 100 bytes, so a probe that simply took the last entry would miss
    // big_1, the last one above 4096.
    d.resources.push_back({"small", RandomBytes(100, 5), true, {"small"}});
    Publish(d);
    auto s = MakeService();
    s->AddUrgentResDownloadTask("small", Callback("small"));
    ASSERT_TRUE(StepUntil([&] { return Answers().size() == 1; }));
    // Nothing else asks for the big chunk.
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& r : server->Requests())
            if (r.path == "/" + ChunkOf("big_1"))
                return true;
        return false;
    }));
}

} // namespace
