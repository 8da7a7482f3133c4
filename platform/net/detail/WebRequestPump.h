// platform/net/detail/WebRequestPump.h
//
// WebRequestPump — runs the transfers of the current engine's web requests. One worker thread drives a libcurl
// multi handle; the main thread hands it new and cancelled transfers through m_mutex and wakes it, and the
// worker hands ended transfers back through the finished list. A player-loop system in the EarlyUpdate phase
// (owner of the pump) delivers them to their requests each frame on the main thread. When the engine ends, its
// loop systems go, the pump with them: the worker is joined and running transfers are dropped.
// Not for use outside platform/net.
#pragma once
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/detail/WebTransfer.h"

namespace Platform {
class WebRequest;
}

namespace Platform::detail {

class WebRequestPump {
public:
    static constexpr const char* kSystemName = "WebRequestPump";

    // The current engine's pump, made with its loop system on first use. Main thread with an engine, else
    // std::logic_error.
    static std::shared_ptr<WebRequestPump> Current();
    // The pump if one runs for the current engine; null otherwise.
    static std::shared_ptr<WebRequestPump> TryCurrent();

    WebRequestPump();
    ~WebRequestPump();
    WebRequestPump(const WebRequestPump&) = delete;
    WebRequestPump& operator=(const WebRequestPump&) = delete;

    // Main thread. Builds the transfer of `request` (its libcurl handle and options).
    static std::shared_ptr<WebTransfer> MakeTransfer(const WebRequest& request);
    // Main thread. Hands the transfer to the worker; `request` is kept alive until it is delivered or cancelled.
    void Start(std::shared_ptr<WebTransfer> transfer, std::shared_ptr<WebRequest> request);
    // Main thread. Forgets the request and tells the worker to drop the transfer; it is never delivered.
    void Cancel(const std::shared_ptr<WebTransfer>& transfer);
    // Main thread, once per frame: finishes the requests whose transfers ended.
    void DeliverFinished();
    // Any thread: waits until at least `count` ended transfers wait for delivery.
    bool WaitForFinished(std::size_t count, std::chrono::milliseconds deadline);

private:
    void Run();
    void Wake();

    CURLM* m_multi = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_stop = false;                                  // under m_mutex
    std::vector<std::shared_ptr<WebTransfer>> m_toAdd;    // under m_mutex: main -> worker
    std::vector<std::shared_ptr<WebTransfer>> m_toRemove; // under m_mutex: main -> worker
    std::vector<std::shared_ptr<WebTransfer>> m_finished; // under m_mutex: worker -> main

    std::unordered_map<CURL*, std::shared_ptr<WebTransfer>> m_active;         // worker only
    std::unordered_map<WebTransfer*, std::shared_ptr<WebRequest>> m_inFlight; // main thread only

    std::thread m_worker;
};

} // namespace Platform::detail
