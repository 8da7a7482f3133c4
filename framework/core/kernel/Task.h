// framework/core/kernel/Task.h
//
// Task — base of the tagged work items a Request holds. A task is done once something sets IsDone; an
// asynchronous executor may do that from another thread, so the flag is atomic (the waiting routine reads
// it once per frame on the main thread).
#pragma once
#include <atomic>
#include <string>

namespace Vorex::Core {

class Request;

class Task {
public:
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual bool IsDone() const { return _isDone.load(std::memory_order_acquire); }
    // Any thread.
    virtual void SetIsDone(bool value) { _isDone.store(value, std::memory_order_release); }

    // The task's key within its request.
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    // The owning request (set by Request::AddTask), or null.
    Request* GetRequest() const { return m_request; }
    void SetRequest(Request* request) { m_request = request; }

protected:
    explicit Task(std::string tag) : m_tag(std::move(tag)) {}

private:
    std::atomic<bool> _isDone{false};
    std::string m_tag;
    Request* m_request = nullptr;
};

} // namespace Vorex::Core
