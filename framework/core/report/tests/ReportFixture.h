// framework/core/report/tests/ReportFixture.h
//
// The report system over real parts: both packages in a temporary folder (FileSystemFixture), an engine with the
// hub (for the quit registration), and a log service on the content server (127.0.0.1, port from the OS) whose
// web-tracking handlers record every group posted and answer with a settable status or stall. The wait clock is
// manual: the upload thread's pauses (the upload interval, the retry delay) pass only when a test moves it.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportManager.h"
#include "framework/core/report/ReportRecord.h"
#include "framework/core/report/ReportUtil.h"
#include "platform/engine/Engine.h"
#include "platform/json/JsonDocument.h"
#include "platform/testing/WaitUntil.h"
#include "platform/threading/WaitClock.h"
#include "tools/content-server/ContentServer.h"

namespace Vorex::Testing {

// Moves the wait clock on to the end of the shortest sleep in progress, if there is one: the upload thread's pause.
inline void AdvanceToNextWake() {
    const auto waits = Platform::WaitClock::PendingWaits();
    if (!waits.empty() && waits.front() != Platform::WaitClock::Duration::max())
        Platform::WaitClock::Advance(waits.front());
}

// Waits for `condition` while every pause of the upload thread passes as soon as it begins.
inline bool WaitWhilePausesPass(const std::function<bool()>& condition) {
    return WaitUntil(condition, kWaitDeadline, AdvanceToNextWake);
}

// One group as the log service received it.
struct PostedGroup {
    std::string path;
    std::string body;
    std::map<std::string, std::string> headers;
    std::string topic;
    std::vector<std::int64_t> ids;
    std::vector<std::string> stores;
};

class LogService {
public:
    LogService() {
        std::filesystem::create_directories(m_root.Path());
        m_server = std::make_unique<Tools::ContentServer>(Tools::ContentServerOptions{.root = m_root.Path()});
        if (!m_server->Start())
            throw std::runtime_error("log service did not start");
    }
    ~LogService() {
        Release();
        m_server->Stop();
    }

    // "localhost:<port>": with the project "vorex" the upload host is vorex.localhost, the loopback.
    std::string EndPoint() const { return "localhost:" + std::to_string(m_server->Port()); }

    void Accept(const std::string& store) {
        m_server->AddPostHandler("/logstores/" + store + "/track",
                                 [this](const Tools::HandlerRequest& request) { return Handle(request); });
    }

    // Status answered from now on; statuses queued with Then() go first, one per request.
    void SetStatus(int status) { m_status.store(status); }
    void Then(int status) {
        std::lock_guard lock(m_mutex);
        m_queued.push_back(status);
    }
    // Requests wait inside the server until Release().
    void SetStall(bool stall) { m_stall.store(stall); }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_stall.store(false);
        m_released.notify_all();
    }

    std::vector<PostedGroup> Groups() const {
        std::lock_guard lock(m_mutex);
        return m_groups;
    }
    std::vector<std::int64_t> Ids() const {
        std::vector<std::int64_t> ids;
        for (const auto& g : Groups())
            ids.insert(ids.end(), g.ids.begin(), g.ids.end());
        return ids;
    }
    // Waits for a group holding `id`, letting the pauses between uploads pass.
    bool WaitForId(std::int64_t id) const {
        return WaitWhilePausesPass([&] {
            for (auto v : Ids())
                if (v == id)
                    return true;
            return false;
        });
    }
    std::size_t Count() const { return Groups().size(); }

private:
    Tools::HandlerReply Handle(const Tools::HandlerRequest& request) {
        PostedGroup group{request.path, request.body, request.headers, {}, {}, {}};
        const auto doc = Platform::JsonDocument::Parse(request.body);
        group.topic = doc.Root().Member("__topic__")->GetString();
        const auto logs = *doc.Root().Member("__logs__");
        for (std::size_t i = 0; i < logs.Size(); ++i) {
            group.ids.push_back(std::stoll(logs.At(i).Member("id")->GetString()));
            group.stores.push_back(logs.At(i).Member("store")->GetString());
        }
        std::unique_lock lock(m_mutex);
        m_groups.push_back(std::move(group));
        m_released.wait(lock, [&] { return !m_stall.load(); });
        int status = m_status.load();
        if (!m_queued.empty()) {
            status = m_queued.front();
            m_queued.erase(m_queued.begin());
        }
        return {.status = status, .body = "", .contentType = "text/plain"};
    }

    TempFolder m_root;
    std::unique_ptr<Tools::ContentServer> m_server;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<PostedGroup> m_groups; // under m_mutex
    std::vector<int> m_queued;         // under m_mutex
    std::atomic<int> m_status{200};
    std::atomic<bool> m_stall{false};
};

class ReportFixture : public FileSystemFixture {
protected:
    using ReportManager = Core::ReportSystem::ReportManager;
    using VorexReportConf = Core::ReportSystem::VorexReportConf;

    static constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";
    static constexpr const char* kVector = "A1b2C3d4E5f6G7h8";

    void SetUp() override {
        FileSystemFixture::SetUp();
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
        BuildPackage({});
        InitPackages();
        Platform::WaitClock::UseManual();
    }
    void TearDown() override {
        engine.reset();
        FileSystemFixture::TearDown();
    }

    // Enabled, uploading to the fixture's log service.
    VorexReportConf Conf() const {
        VorexReportConf conf;
        conf.enable = true;
        conf.uploadSize = 10;
        conf.uploadInterval = 1;
        conf.endPoint = service.EndPoint();
        conf.projectName = "vorex";
        conf.channelName = "test";
        return conf;
    }
    // Uploads fail at once (nothing listens on port 1).
    VorexReportConf OfflineConf() const {
        VorexReportConf conf = Conf();
        conf.endPoint = "localhost:1";
        return conf;
    }
    static void WriteConf(const VorexReportConf& conf) { Core::ReportSystem::ReportUtil::SaveConf(conf); }

    // A run that writes the records into files and uploads nothing.
    void WriteOffline(const std::vector<std::pair<std::string, std::string>>& storeAndHint, VorexReportConf conf = {}) {
        if (!conf.enable)
            conf = OfflineConf();
        WriteConf(conf);
        const std::int64_t expected =
            IdFile(Core::ReportSystem::ReportConsts::kGrownIdFile) + static_cast<std::int64_t>(storeAndHint.size());
        ReportManager manager;
        ASSERT_TRUE(manager.IsRunning());
        for (const auto& [store, hint] : storeAndHint)
            manager.Report(store, "default", hint);
        ASSERT_TRUE(WaitUntil([&] { return manager.LastWrittenId() >= expected; }));
    }

    std::string Folder() const { return Outer(Core::ReportSystem::ReportConsts::kReportFolder); }
    // An id file's number; 0 when missing.
    std::int64_t IdFile(const std::string& name) const {
        const std::string text = ReadFile(Folder() + name);
        return text.empty() ? 0 : std::stoll(text);
    }
    // Record files on disk, sorted by name.
    std::vector<std::string> RecordFiles() const {
        std::vector<std::string> files;
        if (std::filesystem::exists(Folder()))
            for (const auto& entry : std::filesystem::directory_iterator(Folder()))
                if (entry.path().filename().string().rfind("vorex_report", 0) == 0)
                    files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    LogService service;
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Vorex::Testing
