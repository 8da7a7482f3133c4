/*
 * Runs HTTP and FTP downloads on one libcurl multi handle, driven by a single background thread.
 * Start() configures an easy handle on the caller's thread and queues the transfer under a mutex;
 * the loop thread adopts it, and from then on only that thread touches the handle and calls the
 * events. Body blocks flow from libcurl through OnWrite to OnData, with OnResponse delivered
 * first, and Finish() reports the end and releases the handle. Abort() merely sets an atomic flag
 * and wakes the loop, which does the rest.
 */
#include "platform/net/FetchTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/detail/CurlGlobal.h"
#include "platform/net/detail/TransferSetup.h"

namespace Platform {
namespace {

constexpr const char* kStartError = "the transfer library could not start";
constexpr const char* kHttpProtocols = "http,https";
constexpr const char* kFtpProtocols = "ftp";
// Connection, server-reply and stall limit of every transfer: 10 s each.
constexpr long kRequestTimeoutMs = 10000;
constexpr long kReadWriteTimeoutMs = 10000;
constexpr long kMaxRedirects = 50;
constexpr long kBufferSize = 65536;
// Upper bound on one wait; socket activity or Wake() ends it sooner.
constexpr int kPollTimeoutMs = 1000;

} // namespace

struct FetchTransport::Loop {
    struct Transfer : FetchTransfer {
        Loop* loop = nullptr;
        CURL* handle = nullptr;
        std::shared_ptr<FetchEvents> events;
        std::string url;
        std::string userName;
        std::string password;
        std::atomic<bool> aborted{false};
        // Completion thread only:
        bool prepared = false; // OnResponse delivered
        bool quiet = false;    // the events asked to stop: end without another event
        char errorBuffer[CURL_ERROR_SIZE] = {};

        // Callable from another thread, even after the transfer has ended, because it leaves the
        // handle alone. The events hear of it later, from the completion thread.
        void Abort() override {
            aborted.store(true);
            loop->Wake();
        }

        // Runs once per transfer, before the first body block or, for an empty body, from
        // Finish(). An unknown length is passed as -1; a false result means the events decline the
        // body.
        bool Prepare() {
            prepared = true;
            curl_off_t length = -1;
            if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
                length = -1;
            return events->OnResponse(static_cast<std::int64_t>(length));
        }

        // Completion thread, inside curl_multi_perform. An exception must not cross libcurl: it is logged and
        // stops the transfer quietly.
        static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
            auto* transfer = static_cast<Transfer*>(self);
            std::size_t total = size * count;
            // Returning a count other than total makes libcurl end the transfer with a write
            // error. An empty block returns 0, which equals its size and so counts as success.
            if (transfer->aborted.load() || total == 0)
                return transfer->aborted.load() ? 0 : total;
            try {
                if (!transfer->prepared && !transfer->Prepare()) {
                    transfer->quiet = true;
                    return 0;
                }
                // OnResponse may itself have called Abort(), so the flag is read again before any
                // data is delivered.
                if (transfer->aborted.load())
                    return 0;
                if (!transfer->events->OnData({reinterpret_cast<const std::uint8_t*>(data), total})) {
                    transfer->quiet = true;
                    return 0;
                }
            } catch (const std::exception& e) {
                Log::Exception(e);
                transfer->quiet = true;
                return 0;
            }
            return total;
        }
    };

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::shared_ptr<Transfer>> pending; // under mutex: starting threads -> completion thread
    std::vector<std::shared_ptr<Transfer>> active;  // completion thread only
    std::thread thread;

    Loop() {
        detail::EnsureCurlGlobalInit();
        multi = curl_multi_init();
        if (multi == nullptr)
            throw std::runtime_error(kStartError);
        // Started last, because Run() uses multi at once.
        thread = std::thread([this] { Run(); });
        thread.detach(); // kept for the process, as the transport is
    }

    // curl_multi_wakeup may be called from other threads. A wake-up sent before the loop reaches
    // curl_multi_poll is not lost: the next poll returns at once.
    void Wake() { curl_multi_wakeup(multi); }

    void Add(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(transfer)); // hand-off: starting thread -> completion thread
        }
        Wake();
    }

    // Takes the transfer out of libcurl and delivers its last event. The caller must pass its own
    // shared_ptr, not a reference into active, because the erase at the end would destroy that
    // element while it is in use.
    void Finish(const std::shared_ptr<Transfer>& transfer, CURLcode result) {
        curl_multi_remove_handle(multi, transfer->handle);
        long reply = 0;
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &reply);
        try {
            // The flags are tested before result: stopping from OnWrite also surfaces as a libcurl
            // write error, which would otherwise be reported as a network failure. An abort that
            // arrives after the last byte still ends as aborted.
            if (transfer->quiet) {
                // the events declined the transfer: nothing more to say
            } else if (transfer->aborted.load()) {
                FetchFailure failure;
                failure.aborted = true;
                transfer->events->OnFailure(failure);
            } else if (result == CURLE_OK) {
                // A reply without a body never reaches OnWrite, so OnResponse is delivered here,
                // just before OnEnd. If it declines, OnEnd is left out.
                if (transfer->prepared || transfer->Prepare())
                    transfer->events->OnEnd();
            } else {
                detail::TransferSettings settings;
                settings.url = transfer->url;
                settings.errorBuffer = transfer->errorBuffer;
                FetchFailure failure;
                failure.message =
                    detail::FailureText(result, settings, reply, {transfer->password, transfer->userName});
                failure.replyCode = reply;
                transfer->events->OnFailure(failure);
            }
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
        curl_easy_cleanup(transfer->handle);
        transfer->handle = nullptr;
        // The caller may hold the transfer long after its end; dropping the events here keeps it
        // from holding them too.
        transfer->events.reset();
        active.erase(std::find(active.begin(), active.end(), transfer));
    }

    void Run() {
        for (;;) {
            {
                // The lock covers only the adoption of new transfers. Events run after it is
                // released, so one of them may call Start() without deadlocking on this mutex.
                std::lock_guard lock(mutex);
                for (auto& transfer : pending) {
                    // The raw pointer leads from a finished easy handle back to its transfer; the
                    // entry in active keeps it valid.
                    curl_easy_setopt(transfer->handle, CURLOPT_PRIVATE, transfer.get());
                    curl_multi_add_handle(multi, transfer->handle);
                    active.push_back(std::move(transfer));
                }
                pending.clear();
            }
            // Finish() erases from active, so the loop walks a copy. This pass also ends aborted
            // transfers that receive no data and so would not reach the check in OnWrite.
            for (auto copy = active; auto& transfer : copy)
                if (transfer->aborted.load())
                    Finish(transfer, CURLE_ABORTED_BY_CALLBACK);
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
                // Read before Finish(), since removing the handle invalidates message.
                CURLcode result = message->data.result;
                auto it = std::find_if(active.begin(), active.end(), [raw](auto& t) { return t.get() == raw; });
                if (it != active.end())
                    Finish(std::shared_ptr<Transfer>(*it), result);
            }
            curl_multi_poll(multi, nullptr, 0, kPollTimeoutMs, nullptr);
        }
    }
};

FetchTransport& FetchTransport::Shared() {
    // Allocated and not deleted, so the detached thread does not lose its loop during static
    // destruction at exit.
    static auto* transport = new FetchTransport();
    return *transport;
}

FetchTransport::FetchTransport() : m_loop(new Loop()) {}

// Returns null, with no event sent, when no easy handle can be made. Otherwise events can arrive
// on the completion thread even before this call returns.
std::shared_ptr<FetchTransfer> FetchTransport::Start(const FetchRequest& request, std::shared_ptr<FetchEvents> events) {
    auto transfer = std::make_shared<Loop::Transfer>();
    transfer->loop = m_loop;
    transfer->events = std::move(events);
    transfer->url = request.url;
    transfer->handle = detail::NewEasyHandle();
    if (transfer->handle == nullptr)
        return nullptr;
    CURL* handle = transfer->handle;
    const bool http = request.protocol == FetchProtocol::Http;

    detail::TransferSettings settings;
    settings.url = transfer->url;
    settings.protocols = http ? kHttpProtocols : kFtpProtocols;
    settings.maxRedirects = http ? kMaxRedirects : 0;
    settings.connectTimeoutMs = kRequestTimeoutMs;
    // The constant is in milliseconds and the setting in seconds: 10000 / 1000 = 10.
    settings.serverResponseTimeoutSeconds = kRequestTimeoutMs / 1000;
    // A transfer that moves nothing for the read/write timeout is abandoned.
    settings.stallSeconds = kReadWriteTimeoutMs / 1000;
    // libcurl keeps this pointer and the one given as CURLOPT_WRITEDATA, so both refer to the
    // heap-allocated transfer, which active holds until the handle is cleaned up.
    settings.errorBuffer = transfer->errorBuffer;
    detail::SetUpTransfer(handle, settings);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Loop::Transfer::OnWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kBufferSize);
    if (http) {
        // A status of 400 or above becomes an error instead of a body: a 404 reaches OnFailure
        // with replyCode 404.
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    } else {
        // Kept in the transfer because Finish() passes both to FailureText. With an empty user
        // name no login is set, even if a password was given.
        transfer->userName = request.userName;
        transfer->password = request.password;
        if (!request.userName.empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, transfer->userName.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, transfer->password.c_str());
        }
    }
    // Must stay the last step: after the hand-off the handle belongs to the completion thread.
    m_loop->Add(transfer);
    return transfer;
}

} // namespace Platform
