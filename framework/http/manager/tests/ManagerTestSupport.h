// framework/http/manager/tests/ManagerTestSupport.h
//
// Helpers of the download-manager tests: a served folder on an in-process content server, a recorder of task
// results (with the thread each arrived on), a scripted keep-alive Java class, and a fixture that fills the
// bridges the manager needs (thread attach, and focus and quit slots captured for the test to fire).
#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/downloader/bridge/VorexCoreBridge.h"
#include "framework/http/manager/HttpDownloadManager.h"
#include "framework/http/manager/MobilePlatformKeepAlive.h"
#include "framework/http/tests/DownloadTestSupport.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/DownloaderHostClasses.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedHostClass.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/journal/Journal.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace Vorex::Testing {

using Dl::ErrorType;
using Dl::HttpDownloadManager;
using Dl::TaskCallback;

struct TaskResult {
    std::string name;
    ErrorType error;
    std::thread::id thread;
    bool onMainThread;
};

// Records every result delivered to its callbacks.
class ResultLog {
public:
    // A new callback (its own identity) that records and returns `done`.
    TaskCallback Callback(bool done = true) {
        return TaskCallback([this, done](const std::string& name, ErrorType error) {
            Record(name, error);
            return done;
        });
    }
    void Record(const std::string& name, ErrorType error) {
        std::lock_guard lock(m_mutex);
        m_results.push_back({name, error, std::this_thread::get_id(), Platform::IsMainThread()});
        m_changed.notify_all();
    }
    std::vector<TaskResult> Results() const {
        std::lock_guard lock(m_mutex);
        return m_results;
    }
    std::vector<TaskResult> Of(const std::string& name) const {
        std::vector<TaskResult> of;
        for (const auto& r : Results())
            if (r.name == name)
                of.push_back(r);
        return of;
    }
    // Waits until `count` results of `name` arrived; false at the deadline.
    bool WaitFor(const std::string& name, std::size_t count = 1,
                 std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] {
            std::size_t n = 0;
            for (const auto& r : m_results)
                n += r.name == name;
            return n >= count;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TaskResult> m_results; // under m_mutex
};

// The Java keep-alive manager: "getInstance" gives an object that answers TurnOn, TurnOff, IsOn and
// SetNotificationSmallIcon; the class answers GetKeepAliveNotificationId with 77. Calls are in the Journal.
class KeepAliveObject : public Platform::HostObject {
public:
    std::string JavaClassName() const override {
        return Vorex::Framework::KeepAlive::MobilePlatformKeepAlive::kKeepAliveManagerClass;
    }
    Platform::JavaValue Call(const std::string& method, const std::vector<Platform::JavaValue>& args) override {
        std::lock_guard lock(m_mutex);
        if (method == "TurnOn")
            m_on = true;
        else if (method == "TurnOff")
            m_on = false;
        else if (method == "IsOn")
            return m_on;
        else if (method != "SetNotificationSmallIcon")
            return HostObject::Call(method, args);
        return {};
    }

private:
    std::mutex m_mutex;
    bool m_on = false; // under m_mutex
};

inline void RegisterKeepAliveHost() {
    auto object = std::make_shared<KeepAliveObject>();
    auto host = std::make_shared<Platform::ScriptedHostClass>();
    host->OnStatic("getInstance", [object](const std::vector<Platform::JavaValue>&) -> Platform::JavaValue {
        return std::static_pointer_cast<Platform::HostObject>(object);
    });
    host->ReturnStatic("GetKeepAliveNotificationId", std::int32_t{77});
    Platform::JavaBridge::RegisterClass(Vorex::Framework::KeepAlive::MobilePlatformKeepAlive::kKeepAliveManagerClass,
                                        host);
}

inline std::size_t JavaCalls(const std::string& call) {
    return Platform::Journal::Count(Platform::JavaBridge::kJournalFacility, call);
}

inline void InstallThreadAttach() {
    Dl::Bridge::AndroidJNIUtilBridge::SetAttachCurrentThread([] { Platform::AndroidJNI::AttachCurrentThread(); });
    Dl::Bridge::AndroidJNIUtilBridge::SetDetachCurrentThread([] { Platform::AndroidJNI::DetachCurrentThread(); });
}

// An engine (this thread is the main thread), a served folder and the bridges a manager needs. The manager's
// focus and quit handlers land in `focusHandler` and `quitHandler`.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() : server({.root = temp / "www", .threads = 64}) {
        std::filesystem::create_directories(temp / "www");
        std::filesystem::create_directories(temp / "out");
    }

    void SetUp() override {
        ASSERT_TRUE(server.Start());
        FreshProcess();
        RegisterKeepAliveHost();
        InstallThreadAttach();
        using Bridge = Dl::Bridge::VorexCoreBridge;
        Bridge::InitRegisterOnApplicationFocus([this](const Bridge::FocusAction& a) { focusHandler = a; });
        Bridge::InitUnRegisterOnApplicationFocus([this](const Bridge::FocusAction&) { focusHandler = {}; });
        Bridge::InitRegisterOnApplicationQuit([this](const Bridge::Action& a) { quitHandler = a; });
        Bridge::InitUnRegisterOnApplicationQuit([this](const Bridge::Action&) { quitHandler = {}; });
        Dl::NativeDownloadLibrary::SetTimeouts(2000, 60000);
        baseUrls = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{server.BaseUrl()});
    }

    void TearDown() override {
        if (manager)
            manager->Dispose();
        manager.reset();
        FreshProcess();
    }

    // A manager over `baseUrls`; notification texts make it register its focus and quit handlers.
    std::shared_ptr<HttpDownloadManager> MakeManager(const std::string& suc = "", const std::string& fail = "") {
        manager = HttpDownloadManager::Create([this] { return baseUrls; }, suc, fail);
        return manager;
    }

    // Serves `bytes` as "www/<name>"; returns them.
    std::vector<std::uint8_t> Serve(const std::string& name, std::size_t size, std::uint32_t seed = 7) {
        auto bytes = RandomBytes(size, seed);
        WriteFile(temp / ("www/" + name), bytes);
        return bytes;
    }
    std::string Out(const std::string& name) const { return temp / ("out/" + name); }

    // Queues the whole of `bytes` as task `name` from "<path>", checked by CRC32.
    void Queue(const std::string& name, const std::string& path, const std::vector<std::uint8_t>& bytes,
               const TaskCallback& callback, bool urgent = false) {
        const auto size = static_cast<std::int64_t>(bytes.size());
        if (urgent)
            manager->DownloadUrgent(name, path, -1, {Out(name)}, 0, size - 1, Crc32Of(bytes), callback);
        else
            manager->Download(name, path, -1, {Out(name)}, 0, size - 1, Crc32Of(bytes), callback);
    }

    std::size_t GetsOf(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.Requests())
            n += r.method == "GET" && r.path == path;
        return n;
    }

    Platform::Engine engine{Platform::EngineOptions{}};
    TempFolder temp;
    Vorex::Tools::ContentServer server;
    std::shared_ptr<const std::vector<std::string>> baseUrls;
    std::shared_ptr<HttpDownloadManager> manager;
    ResultLog results;
    Dl::Bridge::VorexCoreBridge::FocusAction focusHandler;
    Dl::Bridge::VorexCoreBridge::Action quitHandler;
};

} // namespace Vorex::Testing
