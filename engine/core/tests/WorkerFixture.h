// engine/core/tests/WorkerFixture.h
//
// Commands for driving the engine layer's worker in tests: a gate that holds the worker inside a command until
// the test releases it, and a journal of what the commands did, in the order they ran. No sleeps: tests wait on
// the journal's contents.
#pragma once
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ElvoraThread.h"
#include "platform/testing/WaitUntil.h"

namespace EngineTesting {

class Gate {
public:
    // Called by the held command: tells the test it is inside, then waits for Open.
    void Hold() {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, Vorex::Testing::kWaitDeadline, [this] { return m_entered; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

class Journal {
public:
    void Add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool WaitFor(const std::string& event) const {
        return Vorex::Testing::WaitUntil([&] {
            std::lock_guard lock(m_mutex);
            for (const auto& e : m_events)
                if (e == event)
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// The target of the bound handlers; the object argument, when given, is a std::string naming the command.
struct Handlers {
    Journal journal;
    Gate gate;

    static std::string NameOf(const ElvoraEngine::CommandObject& obj) {
        return obj ? *static_cast<const std::string*>(obj.get()) : std::string("-");
    }
    void Fun_Hold(const ElvoraEngine::CommandObject&, ElvoraEngine::CommandParameters) { gate.Hold(); }
    void Fun_Record(const ElvoraEngine::CommandObject& obj, ElvoraEngine::CommandParameters p) {
        journal.Add(NameOf(obj) + (p.m_CustomUintData ? ":" + std::to_string(p.m_CustomUintData) : ""));
    }
    void Fun_Cull(const ElvoraEngine::CommandObject& obj, ElvoraEngine::CommandParameters p) {
        journal.Add("cull " + NameOf(obj) + " " + std::to_string(static_cast<int>(p.m_WorldToProjectionMatrix.m[0])));
    }
    void Fun_Throw(const ElvoraEngine::CommandObject&, ElvoraEngine::CommandParameters) {
        throw std::runtime_error("handler failed on purpose");
    }

    ElvoraEngine::CommandFuntion Hold() { return ElvoraEngine::CommandFuntion::Bind<&Handlers::Fun_Hold>(this); }
    ElvoraEngine::CommandFuntion Record() { return ElvoraEngine::CommandFuntion::Bind<&Handlers::Fun_Record>(this); }
    ElvoraEngine::CommandFuntion Cull() { return ElvoraEngine::CommandFuntion::Bind<&Handlers::Fun_Cull>(this); }
    ElvoraEngine::CommandFuntion Throw() { return ElvoraEngine::CommandFuntion::Bind<&Handlers::Fun_Throw>(this); }

    static ElvoraEngine::CommandObject Named(std::string name) {
        return std::make_shared<std::string>(std::move(name));
    }
    static ElvoraEngine::CommandParameters Matrix(float first) {
        ElvoraEngine::CommandParameters p;
        p.m_WorldToProjectionMatrix.m[0] = first;
        return p;
    }
    static ElvoraEngine::CommandParameters Value(std::uint32_t value) {
        ElvoraEngine::CommandParameters p;
        p.m_CustomUintData = value;
        return p;
    }
};

// Stops the worker and waits until it has left its loop.
inline bool StopWorker() {
    ElvoraEngine::ElvoraThread::Instance().Shutdown();
    return Vorex::Testing::WaitUntil([] { return !ElvoraEngine::ElvoraThread::Instance().IsWorkerAlive(); });
}

} // namespace EngineTesting
