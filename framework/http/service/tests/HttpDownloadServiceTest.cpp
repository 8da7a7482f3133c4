// The HTTP download service facade: registration, builders and the mapping of callbacks and values.
#include <gtest/gtest.h>

#include <mutex>

#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "framework/http/service/DownloaderWrapper.h"
#include "framework/http/service/HttpDownloadService.h"
#include "framework/http/web/HttpManager.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Testing;
using Vorex::Core::Service::ServiceFactory;
using Vorex::Framework::Http::DownloaderWrapper;
using Vorex::Framework::Http::HttpDownloadService;
using Vorex::Framework::Http::HttpManager;
using Vorex::Tools::ContentServerFault;
using Vorex::Tools::FaultRule;
namespace Svc = Vorex::Core::Service::Http;

class Param : public Svc::IHttpDownloadParam {
public:
    Param(std::string name, std::string path, std::string dest, std::int64_t size, std::int32_t crc)
        : name(std::move(name)), path(std::move(path)), dest(std::move(dest)), size(size), crc(crc) {}
    std::string GetResName() override { return name; }
    std::string GetRelativeUrlPath() override { return path; }
    void SetPathPrefixHandle(std::int32_t h) override { handle = h; }
    std::int32_t GetPathPrefixHandle() override { return handle; }
    std::vector<std::string> GetSavePath() override { return {dest}; }
    std::int64_t GetFrom() override { return 0; }
    std::int64_t GetTo() override { return size - 1; }
    std::int32_t GetCRC32() override { return crc; }
    std::string GetMD5() override { return ""; }

    std::string name, path, dest;
    std::int64_t size;
    std::int32_t crc;
    std::int32_t handle = -1;
};

struct Heard {
    std::string kind, name;
    std::int32_t error;
};

class ServiceTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        (void)Vorex::Core::VorexCore::Instance();
        HttpDownloadService::Regist();
    }
    void TearDown() override {
        if (service)
            service->Dispose();
        service.reset();
        ManagerTest::TearDown();
    }

    Svc::DownloadResultCallback Recorder(const std::string& kind) {
        return [this, kind](const std::string& name, Svc::ErrorType error) {
            std::lock_guard lock(mutex);
            heard.push_back({kind, name, static_cast<std::int32_t>(error)});
            return true;
        };
    }
    std::vector<Heard> HeardNow() {
        std::lock_guard lock(mutex);
        return heard;
    }

    std::mutex mutex;
    std::vector<Heard> heard; // under mutex
    std::shared_ptr<Svc::IDefaultHttpDownloadService> service;
};

TEST_F(ServiceTest, RegistTwiceFillsTheRegistryAndInstallsTheHooksOnce) {
    bool marker = false;
    Dl::Bridge::VorexCoreBridge::SetAddMainThreadTask([&](std::function<void()>) { marker = true; });
    HttpDownloadService::Regist();
    Dl::Bridge::VorexCoreBridge::AddMainThreadTask([] {});
    EXPECT_TRUE(marker) << "the second Regist left the hooks as they were";

    EXPECT_EQ(ServiceFactory::GetHttpWebRequestService(), HttpManager::Instance());
    EXPECT_NO_THROW(Vorex::Core::Service::HttpBridge::SetLimitSpeed(0));
    service = ServiceFactory::GetHttpDownloadService([] { return std::vector<std::string>{}; }, {}, {});
    auto* concrete = dynamic_cast<HttpDownloadService*>(service.get());
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(service->SucNotificationStr(), HttpDownloadService::kDefaultSucNotificationStr);
    EXPECT_EQ(service->FailNotificationStr(), HttpDownloadService::kDefaultFailNotificationStr);
    EXPECT_EQ(service->CurState(), Svc::State::None);

    auto single = ServiceFactory::GetDefaultHttpDownloaderSingle({server.Url("/a.bin")}, -1, {Out("a")}, 0, 9, "", 5, 2,
                                                                 false, [](bool) {});
    auto* wrapper = dynamic_cast<DownloaderWrapper*>(single.get());
    ASSERT_NE(wrapper, nullptr);
    auto arg = wrapper->Arg();
    EXPECT_EQ(arg->items, (Dl::DownloadItemList{{-1, {Out("a")}, 0, 9, Dl::DownloadChecksum::Crc32(5)}}));
    single->Dispose();
}

TEST_F(ServiceTest, UrgentAndNormalResultsReachTheirOwnCallbacksWithTheValueUnchanged) {
    auto a = Serve("a.bin", 2000, 1);
    auto b = Serve("b.bin", 2000, 2);
    server.AddFault(FaultRule{.kind = ContentServerFault::CorruptBytes, .path = "/b.bin", .afterBytes = 100});
    const std::string base = server.BaseUrl();
    service = ServiceFactory::GetHttpDownloadService([base] { return std::vector<std::string>{base}; },
                                                     Recorder("urgent"), Recorder("normal"));
    Platform::LogCapture log;
    service->Download(std::vector<std::shared_ptr<Svc::IHttpDownloadParam>>{});
    auto& manager = dynamic_cast<HttpDownloadService&>(*service).Manager();
    EXPECT_EQ(manager->Counts().all, 0u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);

    service->Download(std::vector<std::shared_ptr<Svc::IHttpDownloadParam>>{
        std::make_shared<Param>("a", "a.bin", Out("a"), 2000, Crc32Of(a))});
    service->DownloadUrgent(std::make_shared<Param>("b", "b.bin", Out("b"), 2000, Crc32Of(b)));
    service->Start();
    ASSERT_TRUE(WaitUntil([&] { return HeardNow().size() == 2; }));
    for (const auto& h : HeardNow()) {
        if (h.name == "a") {
            EXPECT_EQ(h.kind, "normal");
            EXPECT_EQ(h.error, 0);
        } else {
            EXPECT_EQ(h.kind, "urgent");
            EXPECT_EQ(h.error, 64) << "CheckFail passes as its value";
        }
    }
    EXPECT_EQ(ReadFileBytes(Out("a")), a);
}

} // namespace
