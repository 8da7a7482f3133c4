#include "platform/net/detail/WebRequestPump.h"

#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/net/WebRequest.h"
#include "platform/net/detail/CurlGlobal.h"
#include "platform/net/detail/TransferSetup.h"

namespace Platform::detail {
namespace {

constexpr const char* kNoEngineError = "WebRequest.SendWebRequest needs a Platform::Engine";
constexpr const char* kAllowedProtocols = "http,https";
constexpr int kPollTimeoutMs = 1000;

// Main thread only: the engine the pump belongs to. The loop system's closure owns the pump; a new engine (even
// one at the same address) cleared the old engine's systems and so the old pump.
struct PumpRegistry {
    Engine* engine = nullptr;
    std::weak_ptr<WebRequestPump> pump;
};

PumpRegistry& Registry() {
    static PumpRegistry registry;
    return registry;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Runs on the worker (inside curl_multi_perform).
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<WebTransfer*>(user);
    std::size_t bytes = size * count;
    if (transfer->maxBody != 0 && transfer->body.size() + bytes > transfer->maxBody) {
        transfer->bodyTooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    if (transfer->keepBody)
        transfer->body.insert(transfer->body.end(), data, data + bytes);
    transfer->downloaded.fetch_add(bytes, std::memory_order_relaxed);
    return bytes;
}

// Runs on the worker. A status line starts a new response (after a redirect or a 100 Continue), so the headers of
// the earlier one are dropped.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<WebTransfer*>(user);
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        transfer->responseHeaders.clear();
        transfer->body.clear();
        transfer->downloaded.store(0, std::memory_order_relaxed);
        return bytes;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return bytes;
    std::string name(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    for (auto& [existing, existingValue] : transfer->responseHeaders) {
        if (EqualsNoCase(existing, name)) {
            existingValue += ", " + value;
            return bytes;
        }
    }
    transfer->responseHeaders.emplace_back(std::move(name), std::move(value));
    return bytes;
}

curl_slist* AppendHeader(curl_slist* list, const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) {
        curl_slist_free_all(list);
        throw std::bad_alloc();
    }
    return next;
}

} // namespace

std::shared_ptr<WebRequestPump> WebRequestPump::TryCurrent() {
    if (!IsMainThread())
        return nullptr;
    auto& registry = Registry();
    Engine* engine = Engine::Current();
    if (!engine || registry.engine != engine)
        return nullptr;
    return registry.pump.lock();
}

std::shared_ptr<WebRequestPump> WebRequestPump::Current() {
    RequireMainThread("WebRequest.SendWebRequest");
    if (!Engine::Current())
        throw std::logic_error(kNoEngineError);
    if (auto pump = TryCurrent())
        return pump;
    auto pump = std::make_shared<WebRequestPump>();
    // The closure owns the pump: when the engine clears its systems, the pump and its worker go.
    PlayerLoop::InsertSystem(PlayerLoopPhase::EarlyUpdate, kSystemName, [pump] { pump->DeliverFinished(); });
    auto& registry = Registry();
    registry.engine = Engine::Current();
    registry.pump = pump;
    return pump;
}

WebRequestPump::WebRequestPump() {
    EnsureCurlGlobalInit();
    m_multi = curl_multi_init();
    if (!m_multi)
        throw std::runtime_error("curl_multi_init failed");
    m_worker = std::thread([this] { Run(); });
}

WebRequestPump::~WebRequestPump() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    m_worker.join();
    for (auto& [easy, transfer] : m_active)
        curl_multi_remove_handle(m_multi, easy);
    m_active.clear();
    curl_multi_cleanup(m_multi);
    // Requests still in flight are dropped with the pump; their transfers are freed with them.
    m_inFlight.clear();
}

void WebRequestPump::Wake() {
    curl_multi_wakeup(m_multi);
}

std::shared_ptr<WebTransfer> WebRequestPump::MakeTransfer(const WebRequest& request) {
    auto transfer = std::make_shared<WebTransfer>();
    transfer->easy = NewEasyHandle();
    if (!transfer->easy)
        throw std::runtime_error("curl_easy_init failed");
    CURL* easy = transfer->easy;
    transfer->keepBody = request.m_downloadHandler != nullptr;
    transfer->maxBody = transfer->keepBody ? request.m_downloadHandler->MaxBodyBytes() : 0;

    TransferSettings settings;
    settings.url = request.m_url;
    settings.protocols = kAllowedProtocols;
    settings.maxRedirects = request.m_redirectLimit;
    settings.timeoutMs = static_cast<long>(request.m_timeout) * 1000; // 0: no limit
    SetUpTransfer(easy, settings);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (transfer->maxBody != 0) // a declared length above the limit ends the transfer before the body
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxBody));

    const std::string& method = request.m_method;
    const bool hasBody = request.m_uploadHandler != nullptr;
    if (hasBody)
        transfer->uploadData = request.m_uploadHandler->Data();
    if (method == WebRequest::kMethodGet && !hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == WebRequest::kMethodHead) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method == WebRequest::kMethodPost || hasBody) {
            // POSTFIELDS with an explicit size sends exactly these bytes (none for an empty body).
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->uploadData.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             transfer->uploadData.empty() ? ""
                                                          : reinterpret_cast<const char*>(transfer->uploadData.data()));
        }
        if (method != WebRequest::kMethodPost)
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool hasContentType = false;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.m_requestHeaders) {
        if (EqualsNoCase(name, "Content-Type"))
            hasContentType = true;
        // "Name;" is curl's way of sending a header with an empty value.
        headers = AppendHeader(headers, value.empty() ? name + ";" : name + ": " + value);
    }
    if (!hasContentType) {
        if (hasBody)
            headers = AppendHeader(headers, "Content-Type: " + request.m_uploadHandler->EffectiveContentType());
        else if (method == WebRequest::kMethodPost)
            headers = AppendHeader(headers, "Content-Type:"); // no body: drop curl's form content type
    }
    // The whole body goes at once; waiting for "100 Continue" only costs a round trip.
    headers = AppendHeader(headers, "Expect:");
    transfer->headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return transfer;
}

void WebRequestPump::Start(std::shared_ptr<WebTransfer> transfer, std::shared_ptr<WebRequest> request) {
    m_inFlight[transfer.get()] = std::move(request);
    {
        std::lock_guard lock(m_mutex);
        m_toAdd.push_back(std::move(transfer)); // hand-off: main thread -> web worker
    }
    Wake();
}

void WebRequestPump::Cancel(const std::shared_ptr<WebTransfer>& transfer) {
    auto request = std::move(m_inFlight[transfer.get()]); // released after the lock below
    m_inFlight.erase(transfer.get());
    {
        std::lock_guard lock(m_mutex);
        m_toRemove.push_back(transfer); // hand-off: main thread -> web worker
    }
    Wake();
}

void WebRequestPump::DeliverFinished() {
    std::vector<std::shared_ptr<WebTransfer>> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished); // hand-off: web worker -> main thread
    }
    if (!finished.empty())
        m_finishedChanged.notify_all();
    for (auto& transfer : finished) {
        auto it = m_inFlight.find(transfer.get());
        if (it == m_inFlight.end())
            continue; // cancelled after it ended
        auto request = std::move(it->second);
        m_inFlight.erase(it);
        request->Finish(*transfer);
    }
}

bool WebRequestPump::WaitForFinished(std::size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, deadline, [&] { return m_finished.size() >= count; });
}

void WebRequestPump::Run() {
    while (true) {
        std::vector<std::shared_ptr<WebTransfer>> toAdd;
        std::vector<std::shared_ptr<WebTransfer>> toRemove;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            toAdd.swap(m_toAdd);
            toRemove.swap(m_toRemove);
        }
        std::vector<std::shared_ptr<WebTransfer>> ended;
        for (auto& transfer : toAdd) {
            if (curl_multi_add_handle(m_multi, transfer->easy) == CURLM_OK) {
                m_active[transfer->easy] = transfer;
            } else {
                transfer->code = CURLE_FAILED_INIT;
                ended.push_back(transfer);
            }
        }
        for (auto& transfer : toRemove) {
            if (m_active.erase(transfer->easy) != 0)
                curl_multi_remove_handle(m_multi, transfer->easy);
        }

        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto it = m_active.find(message->easy_handle);
            if (it == m_active.end())
                continue;
            auto transfer = it->second;
            m_active.erase(it);
            transfer->code = message->data.result;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->responseCode);
            curl_multi_remove_handle(m_multi, transfer->easy);
            ended.push_back(std::move(transfer));
        }
        if (!ended.empty()) {
            {
                std::lock_guard lock(m_mutex);
                for (auto& transfer : ended)
                    m_finished.push_back(std::move(transfer)); // hand-off: web worker -> main thread
            }
            m_finishedChanged.notify_all();
        }
        curl_multi_poll(m_multi, nullptr, 0, kPollTimeoutMs, nullptr);
    }
}

} // namespace Platform::detail
