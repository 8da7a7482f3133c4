// devops/core/tests/DevopsTestService.h
//
// A devops web service on 127.0.0.1 (port chosen by the OS) for the devops tests, with its faults on demand:
//   GET  /devops/projectVar/listWithVersion/<v>     projectVarBody with projectVarStatus; counted, path recorded
//   GET  /devops/dataRequest/getPerformanceReportId reportId with reportStatus, or held while stallReportId
//   POST /devops/image/storage/upload               uploadStatus; each upload recorded with its query and parts
//   POST /json                                      jsonStatus, the body echoed
// DevopsFixture: an engine on the manual clock, the development setting on, a fresh process state, and a built-in
// package holding a DevopsCoreConfig record that points at the service.
#pragma once
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "devops/core/DevopsCoreDefine.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/async/Task.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-builder/PackageBuilder.h"
#include "tools/content-builder/ResourceEntries.h"

namespace Devops::Testing {

// A copy of one upload request, filled in by the handler, so a test can inspect it after the
// request itself is gone.
struct Upload {
    std::string path; // the query's "path" value, decoded
    std::string rawQuery;
    // Keyed by the form field's name; a multimap, so parts that share a name are all kept.
    std::multimap<std::string, httplib::MultipartFormData> files;
    httplib::Headers headers;
};

inline std::string ProjectVars(int id, const std::vector<std::pair<std::string, std::string>>& vars) {
    // Made as an array from the start, so that an empty `vars` is sent as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    int order = 0;
    // Braced lists are evaluated left to right, so "id" reads `order` before "varOrder" raises it:
    // both are 0 for the first variable and 1 for the second.
    for (const auto& [name, value] : vars)
        list.push_back({{"id", order},
                        {"projectId", 3},
                        {"varOrder", order++},
                        {"varName", name},
                        {"varDesc", "d"},
                        {"varType", 1},
                        {"varValue", value},
                        {"varDefault", ""},
                        {"varOpts", ""},
                        {"createTime", 0},
                        {"extra", true}});
    return nlohmann::json{{"code", 0}, {"message", "ok"}, {"data", {{"id", id}, {"projectVarModels", list}}}}.dump();
}

// The handlers run on the server's own threads while the test steps frames, so what both sides use
// is guarded by m_mutex. A test sets the reply fields, lets the code under test make its requests,
// then reads the counters and records through the locking getters.
class DevopsTestService {
public:
    DevopsTestService() {
        // Each connection ends after one response, so no worker sits on an idle connection when
        // the server is stopped.
        m_server.set_keep_alive_max_count(1);
        m_server.Get(R"(/devops/projectVar/listWithVersion/(.*))",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         std::lock_guard lock(m_mutex);
                         ++projectVarRequests;
                         // The target as it was sent, so a test sees the version still in its
                         // encoded form.
                         projectVarPaths.push_back(req.target);
                         res.status = projectVarStatus;
                         res.set_content(projectVarBody, "application/json");
                     });
        m_server.Get("/devops/dataRequest/getPerformanceReportId",
                     [this](const httplib::Request&, httplib::Response& res) {
                         // A unique_lock, because the wait below has to give the mutex up; Release
                         // could not set its flag otherwise.
                         std::unique_lock lock(m_mutex);
                         // Counted before the wait, so a held request already shows in
                         // ReportIdRequests.
                         ++reportIdRequests;
                         if (stallReportId) {
                             ++m_stalled;
                             m_changed.notify_all();
                             // The predicate reads a flag that stays set, so a Release that comes
                             // before this wait is not lost, and later requests pass straight
                             // through.
                             m_changed.wait(lock, [this] { return m_released; });
                         }
                         // Read after the wait: a status or id changed while the request was held
                         // is the one sent.
                         res.status = reportStatus;
                         res.set_content(reportId, "text/plain");
                     });
        m_server.Post("/devops/image/storage/upload", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            Upload upload;
            upload.path = req.get_param_value("path");
            // The query is kept still encoded beside the decoded path. A target ending in
            // "upload?path=a%2Fb" gives rawQuery "path=a%2Fb" and path "a/b"; with no '?' rawQuery
            // is empty.
            const auto at = req.target.find('?');
            upload.rawQuery = at == std::string::npos ? "" : req.target.substr(at + 1);
            upload.files = req.files;
            upload.headers = req.headers;
            uploads.push_back(std::move(upload));
            m_changed.notify_all();
            res.status = uploadStatus;
            res.set_content("ok", "text/plain");
        });
        m_server.Post("/json", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            jsonContentType = req.get_header_value("Content-Type");
            res.status = jsonStatus;
            res.set_content(req.body, "application/json");
        });
        // Binding comes before the thread starts, so the port is known to Base as soon as the
        // constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Wait for the accept loop: a stop called before it runs would have nothing to stop, and
        // the join in the destructor could then hang.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    // Release comes first, because a handler still held in its wait would keep the server from
    // shutting down. The join comes last, since destroying a joinable thread ends the process.
    ~DevopsTestService() {
        Release();
        m_server.stop();
        m_thread.join();
    }

    // No slash at the end; the routes begin with one.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Lets go of every held report id request. Nothing sets the flag back, so stalling works once
    // per service object.
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // True once a report id request has been held, even if it has since been released, as
    // m_stalled is not lowered; false after ten seconds without one.
    bool WaitForStall() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_stalled > 0; });
    }
    // Returns a copy made under the lock, so uploads that arrive later do not change what the
    // caller is reading.
    std::vector<Upload> Uploads() {
        std::lock_guard lock(m_mutex);
        return uploads;
    }
    int ProjectVarRequests() {
        std::lock_guard lock(m_mutex);
        return projectVarRequests;
    }
    int ReportIdRequests() {
        std::lock_guard lock(m_mutex);
        return reportIdRequests;
    }

    // Set before the requests they answer (the handlers read them under the lock).
    std::string projectVarBody = ProjectVars(12, {{DevopsCoreDefineVars::server, "127.0.0.1"}});
    int projectVarStatus = 200;
    std::string reportId = "345";
    int reportStatus = 200;
    // Has to be set before the request arrives: the handler looks at it once, on entry.
    bool stallReportId = false;
    int uploadStatus = 200;
    int jsonStatus = 200;
    // This and projectVarPaths are written by the handlers and have no locking getter; hold
    // m_mutex to read them while requests may still be running.
    std::string jsonContentType;
    std::vector<std::string> projectVarPaths;

    // Public, so a test can hold it to change replies or read records while the server is busy.
    std::mutex m_mutex;

private:
    // Used by the default value of projectVarBody above; default member initializers see the whole
    // class, so the later declaration is fine.
    struct DevopsCoreDefineVars {
        static constexpr const char* server = Core::DevopsCoreDefine::ServerIpVar;
    };
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_stalled = 0;
    int projectVarRequests = 0;
    int reportIdRequests = 0;
    std::vector<Upload> uploads;
};

// The service and the folder are members, so they exist before SetUp and outlast TearDown; the
// engine is created and destroyed between the two, on a reset process state.
class DevopsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the setting and the engine, so that it cannot undo either of
        // them.
        Vorex::Testing::FreshProcess();
        Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(true);
        engine.emplace(Platform::EngineOptions{});
    }
    void TearDown() override {
        // The engine goes first, while the package and the settings its objects may use are still
        // in place.
        engine.reset();
        Platform::BuiltinPackage::Close();
        Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(false);
        Vorex::Testing::FreshProcess();
    }

    // A built-in package with the configuration record as the content builder writes it (none: no record).
    void Package(const std::optional<nlohmann::ordered_json>& record) {
        Vorex::Tools::ContentBuilder::PackageDescription description;
        if (record)
            description.rawEntries.push_back(Vorex::Tools::ContentBuilder::ResourceEntries::JsonRecord(
                Core::DevopsCoreDefine::ConfigResourcePath, *record));
        // An unrelated entry, so that without a record the package still has content and what is
        // absent is the record itself.
        description.rawEntries.push_back({"resources/Other.txt", {'x'}});
        Vorex::Tools::ContentBuilder::PackageOptions options;
        options.basePath = folder.Path() + "/base.apk";
        Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);
        Platform::ApplicationConfig config;
        config.dataPath = options.basePath;
        config.persistentDataPath = folder.Path() + "/persistent";
        // Read at this point: a test that wants another platform assigns `platform` before it
        // calls Package.
        config.platform = platform;
        Platform::Application::Configure(config);
        // Drops a package opened by an earlier call; each call writes to the same path.
        Platform::BuiltinPackage::Close();
    }
    nlohmann::ordered_json Config(const std::string& version = "v1") const {
        return {{"DevopsIpPort", service.Base()}, {"VersionId", version}, {"BuildTimestamp", "20270101"}};
    }
    void PackageConfig(const std::string& version = "v1") { Package(Config(version)); }

    // Steps frames until `task` ends (false after a generous wall-clock deadline).
    template <class T> bool Finish(const Platform::Task<T>& task) {
        return StepUntil([&] { return task.IsCompleted(); });
    }
    // Frames of `frameSeconds` until `condition` holds; 0 lets no game or real time pass while waiting on a
    // server or a worker, for tests that measure time themselves.
    bool StepUntil(const std::function<bool()>& condition, float frameSeconds = 0.02f) {
        // The limit is 20 seconds of wall-clock time, so the wait also ends when frameSeconds is 0
        // and game time stands still.
        return Vorex::Testing::WaitUntil(condition, std::chrono::seconds(20),
                                         [this, frameSeconds] { engine->Step(frameSeconds); });
    }

    Platform::RuntimePlatform platform = Platform::RuntimePlatform::LinuxPlayer;
    Vorex::Testing::TempFolder folder;
    DevopsTestService service;
    // Optional, so that SetUp decides when it is built and TearDown when it is destroyed, not the
    // fixture's constructor and destructor.
    std::optional<Platform::Engine> engine;
};

} // namespace Devops::Testing
