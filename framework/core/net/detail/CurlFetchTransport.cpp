#include "framework/core/net/detail/CurlFetchTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/core/net/WebException.h"
#include "framework/core/net/detail/Curl.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::detail {

namespace {

constexpr const char* kAbortedMessage = "The request was aborted: The request was canceled.";
constexpr const char* kInvalidUriMessage = "Invalid URI: The format of the URI could not be determined.";
constexpr const char* kWrongSchemeMessage = "The URI scheme does not match the requested net type.";
constexpr const char* kRequestCreationMessage = "The web request could not be created";

} // namespace

struct CurlFetchTransport::Loop {
    struct Transfer : IWebFetchTransfer {
        Loop* loop = nullptr;
        CURL* handle = nullptr;
        std::shared_ptr<IWebFetchEvents> events;
        std::string userName;
        std::string password;
        std::atomic<bool> aborted{false};
        // Completion thread only:
        bool prepared = false; // OnResponse delivered
        bool quiet = false;    // the events asked to stop: end without another event
        char errorBuffer[CURL_ERROR_SIZE] = {};

        void Abort() override {
            aborted.store(true);
            loop->Wake();
        }

        bool Prepare() {
            prepared = true;
            curl_off_t length = -1;
            if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
                length = -1;
            return events->OnResponse(static_cast<std::int64_t>(length));
        }

        static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
            auto* transfer = static_cast<Transfer*>(self);
            std::size_t total = size * count;
            if (transfer->aborted.load() || total == 0)
                return transfer->aborted.load() ? 0 : total;
            if (!transfer->prepared && !transfer->Prepare()) {
                transfer->quiet = true;
                return 0;
            }
            if (transfer->aborted.load())
                return 0;
            if (!transfer->events->OnData({reinterpret_cast<const std::uint8_t*>(data), total})) {
                transfer->quiet = true;
                return 0;
            }
            return total;
        }
    };

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::shared_ptr<Transfer>> pending; // under mutex
    std::vector<std::shared_ptr<Transfer>> active;  // completion thread only
    std::thread thread;

    Loop() {
        EnsureCurl();
        multi = curl_multi_init();
        if (multi == nullptr)
            throw std::runtime_error("the transfer library could not start");
        thread = std::thread([this] { Run(); });
        thread.detach(); // kept for the process, as the transport is
    }

    void Wake() { curl_multi_wakeup(multi); }

    void Add(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(transfer));
        }
        Wake();
    }

    void Finish(const std::shared_ptr<Transfer>& transfer, CURLcode result) {
        curl_multi_remove_handle(multi, transfer->handle);
        long reply = 0;
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &reply);
        try {
            if (transfer->quiet) {
                // the events declined the transfer: nothing more to say
            } else if (transfer->aborted.load()) {
                transfer->events->OnFailure(WebException(kAbortedMessage));
            } else if (result == CURLE_OK) {
                if (transfer->prepared || transfer->Prepare())
                    transfer->events->OnEnd();
            } else {
                transfer->events->OnFailure(WebException(
                    FailureMessage(result, transfer->errorBuffer, reply, transfer->userName, transfer->password),
                    reply));
            }
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        curl_easy_cleanup(transfer->handle);
        transfer->handle = nullptr;
        transfer->events.reset();
        active.erase(std::find(active.begin(), active.end(), transfer));
    }

    void Run() {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                for (auto& transfer : pending) {
                    curl_easy_setopt(transfer->handle, CURLOPT_PRIVATE, transfer.get());
                    curl_multi_add_handle(multi, transfer->handle);
                    active.push_back(std::move(transfer));
                }
                pending.clear();
            }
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
                CURLcode result = message->data.result;
                auto it = std::find_if(active.begin(), active.end(), [raw](auto& t) { return t.get() == raw; });
                if (it != active.end())
                    Finish(std::shared_ptr<Transfer>(*it), result);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

CurlFetchTransport& CurlFetchTransport::Shared() {
    static auto* transport = new CurlFetchTransport();
    return *transport;
}

CurlFetchTransport::CurlFetchTransport() : m_loop(new Loop()) {}

std::shared_ptr<IWebFetchTransfer> CurlFetchTransport::Start(const WebFetchRequest& request,
                                                             std::shared_ptr<IWebFetchEvents> events) {
    ParsedUri parsed;
    if (!ParseUri(request.uri, parsed) || request.uri.find_first_of(" \r\n\t") != std::string::npos)
        throw std::invalid_argument(kInvalidUriMessage);
    bool http = parsed.scheme == "http" || parsed.scheme == "https";
    if ((request.netType == NetType::HTTP && !http) || (request.netType == NetType::FTP && parsed.scheme != "ftp"))
        throw std::invalid_argument(kWrongSchemeMessage);

    auto transfer = std::make_shared<Loop::Transfer>();
    transfer->loop = m_loop;
    transfer->events = std::move(events);
    transfer->handle = curl_easy_init();
    if (transfer->handle == nullptr)
        throw WebException(kRequestCreationMessage);
    CURL* handle = transfer->handle;
    ApplyCommonOptions(handle);
    curl_easy_setopt(handle, CURLOPT_URL, request.uri.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Loop::Transfer::OnWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 65536L);
    if (http) {
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 50L);
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
        transfer->userName = request.userName;
        transfer->password = request.password;
        if (!request.userName.empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, transfer->userName.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, transfer->password.c_str());
        }
    }
    m_loop->Add(transfer);
    return transfer;
}

} // namespace Vorex::Framework::detail
