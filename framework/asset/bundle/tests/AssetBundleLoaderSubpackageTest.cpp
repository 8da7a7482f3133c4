// The bundle loader's subpackage side: urgent downloads with chained callbacks and the observer, the download
// addresses and their status check against the content server, the stored choices and the calls without a
// service.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "framework/asset/bundle/AssetBundleLoaderSubpackage.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/base/Exceptions.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/http/web/HttpManager.h"
#include "framework/subpackage/VorexAssetException.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Framework::Asset;
using namespace Vorex::Testing;
using namespace Vorex::Testing::AssetTest;
using ErrorType = Vorex::Core::Service::Http::ErrorType;
using Platform::LogLevel;

// Holds each urgent request until Answer(name, error), which calls back from a thread of its own.
class HeldService : public Vorex::Core::Service::IDefaultSubpackageDownloadService {
public:
    // A std::thread that is still joinable when destroyed terminates the process, so every
    // answering thread is joined before the vector goes.
    ~HeldService() override {
        for (auto& t : threads)
            t.join();
    }
    // Keeps one callback per name: a second request for a name still held would overwrite the
    // first callback, while `requested` would list the name twice.
    void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback) override {
        requested.push_back(res);
        held[res] = std::move(callback);
    }
    bool TryGetBundleInfo(const std::string&, std::int32_t&, std::uint32_t&, std::string&, std::int64_t&,
                          std::vector<std::string>&) override {
        return false;
    }
    // Any name but "unknown" passes for a bundle of 100 bytes per character. The out-parameters
    // are filled in even when the result is false.
    bool TryGetResFileInfo(const std::string& res, bool& isBundle, std::int32_t&, std::uint32_t& size, std::string&,
                           std::int64_t&, std::vector<std::string>&) override {
        isBundle = true;
        size = static_cast<std::uint32_t>(res.size() * 100);
        return res != "unknown";
    }
    void SetAllowDownloadInBackground(bool allow) override { background.push_back(allow); }
    void UpdateNetworkStatusObseverUrls() override { ++observerUpdates; }
    // The name must have been requested and not answered yet, otherwise held.at throws
    // std::out_of_range. The thread works on copies of the callback, name and error, so it needs
    // neither the map entry nor the caller's arguments. Tests have to wait for the effect, because
    // Answer returns without it.
    void Answer(const std::string& res, ErrorType error) {
        auto callback = std::move(held.at(res));
        held.erase(res);
        threads.emplace_back([callback, res, error] { callback(res, error); });
    }

    std::vector<std::string> requested;
    std::map<std::string, UrgentDownloadCallback> held;
    std::vector<std::thread> threads;
    std::vector<bool> background;
    int observerUpdates = 0;
};

// One observer call as the tests compare it; the float argument is not recorded.
struct Notice {
    bool start;
    std::string res;
    bool isBundle;
    std::int32_t size;
    std::string message;
};

class AssetBundleLoaderSubpackageTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        service = std::make_shared<HeldService>();
        loader = std::make_unique<AssetBundleLoaderSubpackage>(service, Urls(),
                                                               [] { return std::optional<std::string>("chunklist"); });
    }
    // The loader goes before the service it was given, and both go before the base fixture takes
    // down what SetUp started.
    void TearDown() override {
        loader.reset();
        service.reset();
        AssetFixture::TearDown();
    }
    // Hands out the fixture's own list by reference, so a test that assigns `urls` changes what
    // the loader sees, and the loader's changes show up in `urls`. The explicit return type
    // matters: without it the lambda would return a copy.
    AssetBundleLoaderSubpackage::RemoteUrls Urls() {
        return [this]() -> std::vector<std::string>& { return urls; };
    }
    // The "game" folder before "subpackage" lets the host replacement test show that everything in
    // front of "subpackage" is dropped.
    std::vector<std::string> urls{"https://cdn.example/game/subpackage/android"};
    std::shared_ptr<HeldService> service;
    std::unique_ptr<AssetBundleLoaderSubpackage> loader;
};

TEST_F(AssetBundleLoaderSubpackageTest, TwoUrgentRequestsMakeOneServiceRequestAndBothCallbacksRunInOrder) {
    std::vector<Notice> notices;
    loader->SetUrgentResDownloadObserver(
        [&](bool start, const std::string& res, bool isBundle, std::int32_t size, float, const std::string& m) {
            notices.push_back({start, res, isBundle, size, m});
        });
    std::vector<std::string> calls;
    // The backslash form and the slash form must count as the same resource: the second call joins
    // the first one's request, and both callbacks get the slash form.
    loader->AddUrgentResDownloadTask("ui\\main", [&](const std::string& r, ErrorType) { calls.push_back("a:" + r); });
    loader->AddUrgentResDownloadTask("ui/main", [&](const std::string& r, ErrorType) { calls.push_back("b:" + r); });
    EXPECT_EQ(service->requested, std::vector<std::string>{"ui/main"});
    service->Answer("ui/main", ErrorType::CheckFail);
    // Capturing starts after Answer, so the error line expected below has to be logged during the
    // stepped frames.
    Platform::LogCapture log;
    // `calls` has no lock although Answer uses another thread; this relies on the loader running
    // the callbacks inside the stepped frames.
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:ui/main", "b:ui/main"}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].start);
    // "ui/main" has 7 characters, and HeldService reports 100 bytes for each.
    EXPECT_EQ(notices[0].size, 700);
    EXPECT_FALSE(notices[1].start);
    EXPECT_EQ(notices[1].message, "urgent res(ui/main) download failed. HttpError: CheckFail");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "urgent res(ui/main) download failed. HttpError: CheckFail"));
}

TEST_F(AssetBundleLoaderSubpackageTest, ASyncLoadOfAMissingBundleRequestsItAndQueuesItsNameOnArrival) {
    std::vector<std::pair<AssetLoadErrorType, std::string>> errors;
    loader->SetAssetLoadExceptionObserver(
        [&](AssetLoadErrorType t, const std::string& m) { errors.emplace_back(t, m); });
    // The arrival callback may run on the answering threads, one per Answer, so the list needs a
    // lock.
    std::mutex mutex;
    std::vector<std::string> arrived;
    const auto queue = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        arrived.push_back(name);
    };
    loader->RemoteLoadForSyncLoad("Assets/hero.prefab", "hero", std::nullopt, queue);
    // With a substitute, the service is asked for the substitute's name, but the name queued on
    // arrival is the bundle's own, "old".
    loader->RemoteLoadForSyncLoad("Assets/old.prefab", "old", std::string("old_substitute"), queue);
    EXPECT_EQ(service->requested, (std::vector<std::string>{"hero", "old_substitute"}));
    service->Answer("hero", ErrorType::None);
    // A failed download queues the name just as a successful one does.
    service->Answer("old_substitute", ErrorType::NetError);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return arrived.size() == 2;
    }));
    // Two threads answer in no fixed order, so the names are sorted before they are compared.
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"hero", "old"})) << "a substitute's arrival queues the bundle";
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].first, AssetLoadErrorType::AssetSyncLoadBundleNotReady);
    EXPECT_EQ(errors[0].second, "[vorex asset] LoadAsset:Assets/hero.prefab local bundle file hero not ready");

    // With no service there is nothing to request from, so the same call only logs its error. The
    // text is compared to the letter, full-width exclamation mark included.
    AssetBundleLoaderSubpackage none(nullptr, Urls(), [] { return std::optional<std::string>(); });
    Platform::LogCapture log;
    none.RemoteLoadForSyncLoad("Assets/a.prefab", "a", std::nullopt, queue);
    EXPECT_TRUE(
        log.HasContaining(LogLevel::Error, "[vorex asset] sync Load: Assets/a.prefab failed, bundle: a not exit！"));
}

TEST_F(AssetBundleLoaderSubpackageTest, AddressesAreSetAndHostsReplacedKeepingTheTailFromSubpackage) {
    // Two hosts turn the single address into two. Each host gets the tail "/subpackage/android",
    // and the slash ending the second host is not doubled.
    loader->ReplaceCdnUrlHost("https://a.example;https://b.example/");
    EXPECT_EQ(urls, (std::vector<std::string>{"https://a.example/subpackage/android",
                                              "https://b.example/subpackage/android"}));
    EXPECT_EQ(service->observerUpdates, 1);

    loader->SetCdnUrl(std::string("https://x;;https://y"));
    EXPECT_EQ(urls, (std::vector<std::string>{"https://x", "", "https://y"})) << "empty pieces are kept";
    // An empty string throws, whereas the empty vector below only logs an error; neither touches
    // the stored list.
    EXPECT_THROW(loader->SetCdnUrl(std::string()), Vorex::Core::Collections::ArgumentNullException);
    Platform::LogCapture log;
    loader->SetCdnUrl(std::vector<std::string>{});
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Urls cannot be null or empty."));
    EXPECT_EQ(urls.size(), 3u);

    EXPECT_THROW(loader->ReplaceCdnUrlHost(""), Vorex::Core::Collections::ArgumentNullException);
    try {
        loader->ReplaceCdnUrlHost("https://z");
        FAIL() << "no throw";
    } catch (const VorexAssetException& e) {
        EXPECT_STREQ(e.what(), AssetBundleLoaderSubpackage::kNoSubpackageInUrl);
    }
    urls = {""};
    EXPECT_THROW(loader->ReplaceCdnUrlHost("https://z"), VorexAssetException);
}

TEST_F(AssetBundleLoaderSubpackageTest, ChoicesAreStoredAndForwardedAndBackgroundStaysOffWhereUnsupported) {
    // The file has to be written before InitSetting reads it. With support switched off, a request
    // for true reaches the service as false.
    WriteSettings(R"({"bundleLoaderSetting":{"isSupportBackgroundDownload":false}})");
    AssetManager::InitSetting();
    Platform::LogCapture log;
    loader->SetAllowDownloadInBackground(true);
    EXPECT_EQ(service->background, std::vector<bool>{false});
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetBundleLoaderSubpackage::kNoBackgroundSupport));
    EXPECT_FALSE(loader->IsBackgroundDownloadAllowed());

    // Without a service: the warning, and the neutral answers.
    AssetBundleLoaderSubpackage none(nullptr, Urls(), [] { return std::optional<std::string>(); });
    log.Clear();
    EXPECT_TRUE(none.IsSubpackageReady(std::string("base")));
    EXPECT_TRUE(none.IsHardDiskEnough({}));
    EXPECT_EQ(none.GetTagSize("base"), 0);
    EXPECT_FALSE(none.GetTag2SizeDic(true).has_value());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetBundleLoaderSubpackage::kUseSubpackageFalse));
    none.SetTagStatusObserver([](const std::string&, bool) {});
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetBundleLoaderSubpackage::kNotEnableSubpackage));
    // Both start at 1 so that the zeros below prove the call writes its out-parameters even
    // without a service.
    double total = 1, complete = 1;
    none.GetSubPackageSize(total, complete, true);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(complete, 0);
}

// The status check of the catalogue's chunk-list file over the real web-request service.
class RemoteStatusTest : public AssetBundleLoaderSubpackageTest {
protected:
    void SetUp() override {
        AssetBundleLoaderSubpackageTest::SetUp();
        // Only /good holds a chunk list; requests under any other folder of the server get a 404.
        std::filesystem::create_directories(www.Path() + "/good");
        Platform::FileSystem::WriteAllBytes(www.Path() + "/good/chunklist", std::vector<std::uint8_t>{1, 2, 3});
        server = std::make_unique<Vorex::Tools::ContentServer>(Vorex::Tools::ContentServerOptions{.root = www.Path()});
        ASSERT_TRUE(server->Start());
        // Replaces the web-request service for the whole process with the real one, so the checks
        // go over actual connections.
        Vorex::Core::Service::ServiceFactory::SetHttpWebRequestService(Vorex::Framework::Http::HttpManager::Instance());
    }
    // Runs one status check to its end. The result stays empty if no answer comes while stepping,
    // and an empty optional equals no status, so the caller's comparison then fails.
    std::optional<ChunkListStatus> Check() {
        std::optional<ChunkListStatus> status;
        loader->CheckRemoteFileStatus([&](ChunkListStatus s) { status = s; });
        StepUntil([&] { return status.has_value(); });
        return status;
    }
    TempFolder www;
    std::unique_ptr<Vorex::Tools::ContentServer> server;
};

TEST_F(RemoteStatusTest, RotatesOn404AndReportsMissingFileReadyOrNetError) {
    urls = {server->Url("/a"), server->Url("/b"), server->Url("/c")};
    Platform::LogCapture log;
    EXPECT_EQ(Check(), ChunkListStatus::MissingFile);
    // Adding the comparison's bool counts the matching log lines. Three addresses give two lines,
    // since the last has no successor to move on to.
    std::size_t lines = 0;
    for (const auto& e : log.Entries())
        lines += e.message.find(AssetBundleLoaderSubpackage::k404Begin) != std::string::npos;
    EXPECT_EQ(lines, 2u) << "one line per address that has a further one";

    // The 404 from /a moves the check on to /good, whose file ends it with Ready.
    urls = {server->Url("/a"), server->Url("/good")};
    EXPECT_EQ(Check(), ChunkListStatus::Ready);
    // A refused connection also moves on to the next address. The last address tried decides the
    // result: here its 404 gives MissingFile, and in the reverse order below its connection error
    // gives NetError.
    urls = {"http://127.0.0.1:1", server->Url("/a")};
    EXPECT_EQ(Check(), ChunkListStatus::MissingFile);
    urls = {server->Url("/a"), "http://127.0.0.1:1"};
    EXPECT_EQ(Check(), ChunkListStatus::NetError);
    urls.clear();
    EXPECT_EQ(Check(), ChunkListStatus::NetError) << "no address: no look past the list";
}

} // namespace
