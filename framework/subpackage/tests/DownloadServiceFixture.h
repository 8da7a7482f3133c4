// framework/subpackage/tests/DownloadServiceFixture.h
//
// The download service over real parts: the catalogues written by the content builder into the built-in package,
// its chunk files served by an in-process content server on 127.0.0.1, the real HTTP download service with the
// native downloader behind the ServiceFactory, every bridge filled with the core operation behind it, and an
// engine whose frames the test steps while it waits on a condition.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/manager/tests/ManagerTestSupport.h"
#include "framework/http/service/HttpDownloadService.h"
#include "framework/subpackage/service/DownloadService.h"
#include "framework/subpackage/tests/SubpackageFixture.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"
#include "platform/threading/WaitClock.h"
#include "tools/content-server/ContentServer.h"

namespace Vorex::Testing::SubpackageTest {

using Vorex::Framework::Asset::Subpackage::DownloadService;
using SubState = Vorex::Core::Service::Asset::SubpackageState;
using SubError = Vorex::Core::Service::Asset::SubpackageError;

// One progress report.
struct Progress {
    double current, total;
    SubState state;
    SubError error;
    std::vector<std::string> tags;
};

class DownloadServiceFixture : public SubpackageFixture {
protected:
    void SetUp() override {
        SubpackageFixture::SetUp();
        log = std::make_unique<Platform::LogCapture>();
        engine.emplace(Platform::EngineOptions{});
        (void)Vorex::Core::VorexCore::Instance();
        std::filesystem::create_directories(www.Path());
        server = std::make_unique<Vorex::Tools::ContentServer>(
            Vorex::Tools::ContentServerOptions{.root = www.Path(), .threads = 32});
        ASSERT_TRUE(server->Start());
        remote = {server->BaseUrl()};
        RegisterKeepAliveHost();
        Vorex::Framework::Http::HttpDownloadService::Regist();
        Dl::NativeDownloadLibrary::SetTimeouts(2000, 60000);
        FillServiceBridges();
    }

    void TearDown() override {
        service.reset();
        server.reset();
        engine.reset();
        log.reset();
        SubpackageFixture::TearDown();
    }

    void FillServiceBridges() {
        using namespace Vorex::Core::FileSystem;
        using Vorex::Core::VorexCore;
        CoreBridge::FileUtil::InitEnsureFolder([](const std::string& f) {
            const auto parent = std::filesystem::path(f).parent_path();
            std::filesystem::create_directories(parent);
            return true;
        });
        CoreBridge::FileUtil::InitDeleteFile([](const std::string& f) { Vorex::Core::FileUtil::DeleteFile(f); });
        CoreBridge::FileUtil::InitLoadAllLines(
            [](const std::string& f) { return Vorex::Core::FileUtil::LoadAllLines(f); });
        CoreBridge::OuterPackage::InitIsFileExistByPathParts(
            [](const std::vector<std::string>& parts) { return OuterPackage::IsFileExistByPathParts(parts); });
        CoreBridge::CRC32Util::InitGetCrc32FromFile(
            [](const std::string& p) { return Vorex::CRC32Util::GetCrc32FromFile(p); });
        CoreBridge::DiskUtils::InitCheckAvailableSpaceBytes(
            [this] { return freeSpace ? *freeSpace : Platform::FileSystem::FreeSpace(Persistent()); });
        CoreBridge::UriUtil::InitCombineUri([](const std::vector<std::string>& parts) {
            return Vorex::Core::UriUtil::CombineUri(std::span<const std::string>(parts));
        });
        CoreBridge::VorexCore::InitIsApplicationQuit([] { return VorexCore::IsApplicationQuit(); });
        CoreBridge::VorexCore::InitAddMainThreadTask(
            [](std::function<void()> a) { VorexCore::Instance().AddMainThreadTask(std::move(a)); });
        CoreBridge::VorexCore::InitRegisterUpdate([](const auto& a) { VorexCore::Instance().RegisterUpdate(a); });
        CoreBridge::VorexCore::InitUnRegisterUpdate([](const auto& a) { VorexCore::Instance().UnRegisterUpdate(a); });
        CoreBridge::VorexCore::InitRegisterOnApplicationFocus(
            [](const auto& a) { VorexCore::Instance().RegisterOnApplicationFocus(a); });
        CoreBridge::VorexCore::InitUnRegisterOnApplicationFocus(
            [](const auto& a) { VorexCore::Instance().UnRegisterOnApplicationFocus(a); });
        CoreBridge::VorexCore::InitRegisterLateUpdate(
            [](const auto& a) { VorexCore::Instance().RegisterLateUpdate(a); });
        CoreBridge::VorexCore::InitUnRegisterLateUpdate(
            [](const auto& a) { VorexCore::Instance().UnRegisterLateUpdate(a); });
        AssetsBridge::InitGetRemoteURL([this]() -> std::vector<std::string>& { return remote; });
        AssetsBridge::InitGetEnableOptionalPackageHasDuplicateAssets([] { return true; });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleOuterPackagePath(
            [this](const std::string& ab) { return Outer(std::string(kBundleFolder) + ab); });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathParts([this](const std::string& ab) {
            return std::vector<std::string>{OuterRoot(), std::string(kBundleFolder) + ab};
        });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathPartsRef(
            [this](const std::string& ab, std::vector<std::string>& parts) {
                parts = {OuterRoot(), std::string(kBundleFolder) + ab};
            });
    }

    // The catalogues into the built-in package, the chunk files onto the server.
    void Publish(const CB::SubpackageBuildDescription& description) {
        built = CB::SubpackageBuilder::Build(description);
        CB::SubpackageBuilder::WriteChunks(built, www.Path());
        StartWith(built);
    }

    std::shared_ptr<DownloadService> MakeService() {
        service = std::make_shared<DownloadService>();
        return service;
    }

    DownloadService::ProgressCallback Recorder() {
        return [this](double c, double t, double, SubState s, SubError e, const std::vector<std::string>& tags) {
            std::lock_guard lock(mutex);
            reports.push_back({c, t, s, e, tags});
        };
    }
    std::vector<Progress> Reports() {
        std::lock_guard lock(mutex);
        return reports;
    }

    // Steps frames until `done` holds; false at the deadline. With `clockPerFrame` set (the wait clock manual),
    // each frame moves the wait clock on by it, so the download loop's timed checks come round without waiting
    // on real time.
    template <class Done> bool StepUntil(Done done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (clockPerFrame.count() > 0)
                Platform::WaitClock::Advance(clockPerFrame);
            engine->Step(0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    ::testing::AssertionResult StepUntilState(SubState wanted,
                                              std::chrono::seconds deadline = std::chrono::seconds(60)) {
        if (StepUntil([&] { return service->CurrentState() == wanted; }, deadline))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure()
                       << "state " << static_cast<int>(service->CurrentState()) << ", error "
                       << static_cast<int>(service->CurrentError()) << ", " << service->FinishedCount() << " of "
                       << service->TaskCount() << " files; last log lines:";
        // The capture keeps the log off the console, so the newest lines come with the failure (a stuck
        // state machine logs the same fault each frame).
        const auto entries = log->Entries();
        for (auto i = entries.size() > 10 ? entries.size() - 10 : 0; i < entries.size(); ++i)
            failure << "\n  " << Platform::LogLevelName(entries[i].level) << ": " << entries[i].message;
        return failure;
    }

    std::string BundlePath(const std::string& ab) const { return Outer(std::string(kBundleFolder) + ab); }
    std::string OtherPath(const std::string& name) const { return Outer(name); }
    std::string SettingReal(const std::string& name) const { return Outer("VorexSetting/" + name); }

    // Bytes of the resource ranges asked for since the log was last cleared: the sum of the Range headers' ranges
    // of every GET (the one-byte ranges of the multi-range probe left out; multi-range replies carry part
    // headers, so the bytes served would overstate it).
    std::uint64_t RangeBytesRequested() const {
        std::uint64_t n = 0;
        for (const auto& r : server->Requests()) {
            if (r.method != "GET" || r.range.rfind("bytes=", 0) != 0)
                continue;
            std::stringstream ranges(r.range.substr(6));
            std::string range;
            while (std::getline(ranges, range, ',')) {
                const auto dash = range.find('-');
                const auto from = std::stoull(range.substr(0, dash));
                const auto to = std::stoull(range.substr(dash + 1));
                if (to > from)
                    n += to - from + 1;
            }
        }
        return n;
    }

    // Every resource of the description in place with its bytes.
    void ExpectAllInPlace(const CB::SubpackageBuildDescription& description) const {
        for (const auto& r : description.resources) {
            const std::string path = r.isBundle ? BundlePath(r.name) : OtherPath(r.name);
            ASSERT_TRUE(Platform::FileSystem::Exists(path)) << path;
            EXPECT_EQ(Platform::FileSystem::ReadAllBytes(path), r.bytes) << path;
        }
    }

    std::unique_ptr<Platform::LogCapture> log; // what the service logged, shown when a wait fails
    std::optional<Platform::Engine> engine;
    TempFolder www;
    std::unique_ptr<Vorex::Tools::ContentServer> server;
    std::vector<std::string> remote;
    std::optional<std::int64_t> freeSpace;
    CB::BuiltSubpackage built;
    std::shared_ptr<DownloadService> service;
    std::chrono::milliseconds clockPerFrame{0}; // manual wait-clock time a StepUntil frame moves on
    std::mutex mutex;
    std::vector<Progress> reports; // under mutex
};

// Resources of `count` random files of `size` bytes (a little apart) under `tag`, named "<prefix><n>".
inline std::vector<CB::SubpackageResource> Resources(const std::string& prefix, int count, std::size_t size,
                                                     const std::string& tag, bool isBundle = true) {
    std::vector<CB::SubpackageResource> list;
    for (int i = 0; i < count; ++i)
        list.push_back({prefix + std::to_string(i),
                        RandomBytes(size + static_cast<std::size_t>(i) * 17, static_cast<std::uint32_t>(i + 11)),
                        isBundle,
                        {tag}});
    return list;
}

} // namespace Vorex::Testing::SubpackageTest
