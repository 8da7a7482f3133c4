#include "framework/core/service/ServiceFactory.h"

#include <gtest/gtest.h>

#include "framework/core/service/HttpBridge.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core::Service;

namespace {

template <class F> std::string MessageOf(F&& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

struct FakeSubpackageService : IDefaultSubpackageDownloadService {
    void AddUrgentResDownloadTask(const std::string&, UrgentDownloadCallback) override {}
    bool TryGetBundleInfo(const std::string&, std::int32_t&, std::uint32_t&, std::string&, std::int64_t&,
                          std::vector<std::string>&) override {
        return false;
    }
};

struct FakeDownloader : Http::IDefaultHttpDownloader {
    std::vector<std::string> urls;
    std::int32_t threadLimit = 0;
    std::int32_t Error() override { return 0; }
    Http::ErrorType TopPriorityError() override { return Http::ErrorType::None; }
    std::int64_t DownloadedSize() override { return 0; }
    std::int64_t TargetSize() override { return 0; }
    bool IsAbort() override { return false; }
    bool IsAborting() override { return false; }
    void StartDownLoad() override {}
    void EnableSpeedLimit(bool) override {}
    void SetOverrideRetryCountLimit(std::int32_t) override {}
    void SetThreadLimit(std::int32_t) override {}
    void Abort() override {}
    void SetAllowDownloadInBackground(bool) override {}
    void SetAllowCarrierDataNetworkDownload(bool) override {}
    void SetSucNotificationStr(const std::string&) override {}
    void SetFailNotificationStr(const std::string&) override {}
    void SetMinMaxClipSize(std::int64_t, std::int64_t) override {}
    void Dispose() override {}
};

class ServiceFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

} // namespace

TEST_F(ServiceFactoryTest, EmptySlotsRaiseTheirFixedMessages) {
    EXPECT_EQ(MessageOf([] { ServiceFactory::GetSubpackageDownloadService(); }), ServiceFactory::kNoSubpackageService);
    EXPECT_EQ(MessageOf([] { ServiceFactory::ClearSubpackageReadyTagFolder(); }),
              ServiceFactory::kNoClearReadyTagFolder);
    EXPECT_EQ(MessageOf([] { ServiceFactory::GetOptionalPackageExistFunc("tag"); }),
              ServiceFactory::kNoOptionalPackageExist);
    EXPECT_EQ(MessageOf([] { ServiceFactory::GetHttpDownloadService(nullptr, nullptr, nullptr); }),
              ServiceFactory::kNoHttpDownloadService);
    EXPECT_EQ(
        MessageOf([] { ServiceFactory::GetDefaultHttpDownloader({}, {}, {}, {}, {}, {}, {}, 1, false, nullptr); }),
        ServiceFactory::kNoHttpDownloader);
    EXPECT_EQ(MessageOf([] { ServiceFactory::GetHttpWebRequestService(); }), ServiceFactory::kNoHttpWebRequestService);
}

TEST_F(ServiceFactoryTest, SingleDownloaderGetterNamesTheMultiFileGetterEvenWhenThatSlotIsFilled) {
    ServiceFactory::SetBuildHttpDownloaderFunc([](auto&&...) { return std::make_shared<FakeDownloader>(); });
    EXPECT_EQ(
        MessageOf([] { ServiceFactory::GetDefaultHttpDownloaderSingle({}, 0, {}, 0, 0, "", 0, 1, false, nullptr); }),
        ServiceFactory::kNoHttpDownloader);
}

TEST_F(ServiceFactoryTest, BuildersAreCalledOnEveryGetWithTheArgumentsUnchanged) {
    int builds = 0;
    ServiceFactory::SetBuildSubpackageDownloadServiceFunc([&] {
        ++builds;
        return std::make_shared<FakeSubpackageService>();
    });
    auto a = ServiceFactory::GetSubpackageDownloadService();
    auto b = ServiceFactory::GetSubpackageDownloadService();
    EXPECT_EQ(builds, 2);
    EXPECT_NE(a, b);

    ServiceFactory::SetOptionalPackageExistFunc(
        [](const std::string& tag) { return tag == "done" ? OptionalTagState::Complete : OptionalTagState::None; });
    EXPECT_EQ(ServiceFactory::GetOptionalPackageExistFunc("done"), OptionalTagState::Complete);
    EXPECT_EQ(ServiceFactory::GetOptionalPackageExistFunc("other"), OptionalTagState::None);

    ServiceFactory::SetBuildHttpDownloaderFuncSingle([](Http::DownloadRequest request) {
        // One item, with both checksum values as given.
        EXPECT_EQ(request.items, (Http::DownloadItemList{{7, {"a", "b.bin"}, 10, 20, {-5, "abc"}}}));
        EXPECT_TRUE(request.enableSpeedLimit);
        request.callback(true);
        auto d = std::make_shared<FakeDownloader>();
        d->urls = request.sourceUrls;
        d->threadLimit = request.threadLimit;
        return d;
    });
    bool called = false;
    auto downloader = ServiceFactory::GetDefaultHttpDownloaderSingle({"http://x/"}, 7, {"a", "b.bin"}, 10, 20, "abc",
                                                                     -5, 3, true, [&](bool ok) { called = ok; });
    auto* fake = dynamic_cast<FakeDownloader*>(downloader.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->urls, (std::vector<std::string>{"http://x/"}));
    EXPECT_EQ(fake->threadLimit, 3);
    EXPECT_TRUE(called);
}

// The multi-file getter zips its parallel lists into one item per save path; what a shorter list lacks becomes a
// value the binding refuses (from -1, to -2, the missing prefix handle) or no checksum.
TEST_F(ServiceFactoryTest, MultiFileGetterGivesOneItemPerSavePath) {
    Http::DownloadRequest seen;
    ServiceFactory::SetBuildHttpDownloaderFunc([&](Http::DownloadRequest request) {
        seen = std::move(request);
        return std::make_shared<FakeDownloader>();
    });
    ServiceFactory::GetDefaultHttpDownloader({"http://x/"}, {3}, {{"a"}, {"b", "c"}, {"d"}}, {0, 100}, {9, 199, 299},
                                             {"m0"}, {0, 11}, 2, false, nullptr);
    const auto missing = Http::DownloadItem::kMissingPrefixHandle;
    EXPECT_EQ(seen.items, (Http::DownloadItemList{{3, {"a"}, 0, 9, {0, "m0"}},
                                                  {missing, {"b", "c"}, 100, 199, {11, ""}},
                                                  {missing, {"d"}, -1, 299, {}}}));
    EXPECT_EQ(seen.sourceUrls, (std::vector<std::string>{"http://x/"}));
    EXPECT_EQ(seen.threadLimit, 2);

    ServiceFactory::GetDefaultHttpDownloader({}, {}, {{"a"}}, {5}, {}, {}, {}, 1, false, nullptr);
    EXPECT_EQ(seen.items, (Http::DownloadItemList{{missing, {"a"}, 5, -2, {}}}));
}

TEST_F(ServiceFactoryTest, ClearingASlotMakesItsGetterRaiseAgain) {
    int cleared = 0;
    ServiceFactory::SetClearSubpackageReadyTagFolder([&] { ++cleared; });
    ServiceFactory::ClearSubpackageReadyTagFolder();
    EXPECT_EQ(cleared, 1);
    ServiceFactory::SetClearSubpackageReadyTagFolder(nullptr);
    EXPECT_EQ(MessageOf([] { ServiceFactory::ClearSubpackageReadyTagFolder(); }),
              ServiceFactory::kNoClearReadyTagFolder);
}

TEST_F(ServiceFactoryTest, BuilderErrorsPassThroughUnchanged) {
    ServiceFactory::SetBuildSubpackageDownloadServiceFunc(
        []() -> std::shared_ptr<IDefaultSubpackageDownloadService> { throw std::logic_error("builder broke"); });
    EXPECT_THROW(
        {
            try {
                ServiceFactory::GetSubpackageDownloadService();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "builder broke");
                throw;
            }
        },
        std::logic_error);
}

TEST(HttpBridgeTest, EmptyHooksRaiseMessagesWithAFullStopAndFilledHooksForward) {
    EXPECT_EQ(MessageOf([] { HttpBridge::CalcRealDownloadSize("p", 1); }), HttpBridge::kNoCalcRealDownloadSize);
    EXPECT_EQ(MessageOf([] { HttpBridge::SetNetworkStatusObseverUrls("u"); }),
              HttpBridge::kNoSetNetworkStatusObseverUrls);
    EXPECT_EQ(MessageOf([] { HttpBridge::SetInvokeCallback(true); }), HttpBridge::kNoSetInvokeCallback);
    EXPECT_EQ(MessageOf([] { HttpBridge::SetLimitSpeed(1); }), HttpBridge::kNoSetLimitSpeed);
    EXPECT_EQ(MessageOf([] { HttpBridge::GenAndroidJavaClass(); }), HttpBridge::kNoGenAndroidJavaClass);
    EXPECT_EQ(MessageOf([] { HttpBridge::DisposeAndroidJavaClass(); }), HttpBridge::kNoDisposeAndroidJavaClass);

    HttpBridge::InitCalcRealDownloadSize(
        [](const std::string& path, std::int64_t size) { return path == "dest" ? size - 100 : -1; });
    std::int64_t speed = 0;
    HttpBridge::InitSetLimitSpeed([&](std::int64_t s) { speed = s; });
    EXPECT_EQ(HttpBridge::CalcRealDownloadSize("dest", 1000), 900);
    HttpBridge::SetLimitSpeed(4096);
    EXPECT_EQ(speed, 4096);
    HttpBridge::InitCalcRealDownloadSize(nullptr);
    HttpBridge::InitSetLimitSpeed(nullptr);
}
