// app-core/app/tests/AppTestSupport.h
//
// Fixtures of the application-core tests: an engine on the manual clock per test with the game loop's static
// state cleared after it, a journal, update items, task lists and behaviours that note what runs, a bug reporter
// that keeps the exception texts, and the game clock over the engine's time.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/app/BugReport.h"
#include "app-core/app/GameLoop.h"
#include "app-core/timers/TimerManager.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"

namespace OrbCore::Testing {

using Journal = std::vector<std::string>;

class RecordingReport : public BugReport {
public:
    void ReportException(const std::exception& e) override { exceptions.push_back(e.what()); }
    void ReportGameError(const std::string& error) override { errors.push_back(error); }
    void ReportGameLog(const std::string& log) override { logs.push_back(log); }
    std::vector<std::string> exceptions, errors, logs;
};

// Notes "<name>" on Execute and "<name>.Destroy" on Destroy; throws "<name> failed" on execution `throwAt`.
class RecordingItem : public IUpdate {
public:
    RecordingItem(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    const std::string& profileName() const override { return m_name; }
    bool CheckCondition() override {
        ++checks;
        return condition;
    }
    void Execute() override {
        m_journal->push_back(m_name);
        if (++executions == throwAt)
            throw std::runtime_error(m_name + " failed");
        if (onExecute)
            onExecute();
    }
    void Destroy() override {
        m_journal->push_back(m_name + ".Destroy");
        if (throwOnDestroy)
            throw std::runtime_error(m_name + " failed");
    }

    bool condition = true;
    int checks = 0;
    int executions = 0;
    int throwAt = 0;
    bool throwOnDestroy = false;
    std::function<void()> onExecute;

private:
    Journal* m_journal;
    std::string m_name;
};

// Notes its name on each update; completes or cancels after that many updates, throws on update `throwAt`.
class TaskList : public IParallelList {
public:
    TaskList(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    bool isCompleted() const override { return completeAfter > 0 && updates >= completeAfter; }
    bool isCancel() const override { return cancelAfter > 0 && updates >= cancelAfter; }
    void Update() override {
        m_journal->push_back(m_name);
        if (++updates == throwAt)
            throw std::runtime_error(m_name + " failed");
    }
    int updates = 0;
    int completeAfter = 0;
    int cancelAfter = 0;
    int throwAt = 0;

private:
    Journal* m_journal;
    std::string m_name;
};

class UpdateRecorder : public Platform::Behaviour {
public:
    explicit UpdateRecorder(Journal* journal) : m_journal(journal) {}
    void Update() override { m_journal->push_back("b.Update"); }
    void LateUpdate() override { m_journal->push_back("b.LateUpdate"); }

private:
    Journal* m_journal;
};

// The game's clock over the engine: milliseconds of game time and the frame count.
struct EngineTime : ILocalTime {
    std::int64_t NowTime() const override {
        return static_cast<std::int64_t>(Platform::Time::TimeSinceStart() * 1000.0 + 0.5);
    }
    std::int32_t NowFrame() const override { return Platform::Time::FrameCount(); }
};

class AppEngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;
    void TearDown() override {
        // Unset whatever a test left (also items whose Destroy throws), then the timers.
        GameLoop::SetUpdateLoopItems({});
        GameLoop::SetPreLateUpdateLoopItems({});
        GameLoop::SetLateUpdateLoopItems({});
        GameLoop::Dispose();
        TimerManager::Dispose();
    }
    void Frame() { engine.Step(kFrame); }
    void RunFrames(int count) { engine.RunFrames(count, kFrame); }
    std::shared_ptr<RecordingItem> Item(std::string name) {
        return std::make_shared<RecordingItem>(&journal, std::move(name));
    }

    Platform::Engine engine{Platform::EngineOptions{}};
    Journal journal;
    std::shared_ptr<RecordingReport> report = std::make_shared<RecordingReport>();
};

} // namespace OrbCore::Testing

#include "app-core/app/BlockList.h"
#include "native/core/memory/IQmDebug.h"

namespace OrbCore::Testing {

// A start-up item that notes "<name>.Run" and finishes when the test says (or inside Run when `sync`), or throws
// from Run.
class StepItem : public IBlockItem {
public:
    StepItem(Journal* journal, std::string name, bool sync = false, bool throws = false)
        : m_journal(journal), m_name(std::move(name)), m_sync(sync), m_throws(throws) {}
    void Run(const std::function<void()>& complete, const std::function<void(float)>& progress) override {
        m_journal->push_back(m_name + ".Run");
        m_complete = complete;
        m_progress = progress;
        if (m_throws)
            throw std::runtime_error(m_name + " failed");
        if (m_sync)
            complete();
    }
    void Dispose() override { m_journal->push_back(m_name + ".Dispose"); }
    void Finish() { m_complete(); }
    void Progress(float value) { m_progress(value); }
    const std::string& name() const { return m_name; }

private:
    Journal* m_journal;
    std::string m_name;
    bool m_sync;
    bool m_throws;
    std::function<void()> m_complete;
    std::function<void(float)> m_progress;
};

// Keeps the error lines of the native log facade.
class CapturingDebug : public VeRaze::IQmDebug {
public:
    bool DebugEnabled() const override { return true; }
    void SetDebugEnabled(bool) override {}
    void Log(const std::string&) override {}
    void LogWarning(const std::string&) override {}
    void LogError(const std::string& message) override { errors.push_back(message); }
    void LogException(const std::exception& exception) override { errors.push_back(exception.what()); }
    void AssetFormat(bool, const std::string&) override {}
    std::vector<std::string> errors;
};

} // namespace OrbCore::Testing
