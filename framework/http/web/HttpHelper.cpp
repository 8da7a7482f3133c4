#include "framework/http/web/HttpHelper.h"

#include <exception>
#include <optional>

#include "framework/core/utility/FileUtil.h"
#include "framework/http/web/WebReqState.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpStatus.h"
#include "platform/net/WebUrl.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Http {
namespace {

using Platform::HttpClient;
using Platform::HttpClientOutcome;
using Platform::HttpClientRequest;

enum class FailureKind { Setup, Transport, Status, FileOpen, FileWrite };

struct Failure {
    FailureKind kind;
    std::string message;
    long status = 0;
};

std::string ErrorStatusMessage(long status) {
    return std::string(HttpHelper::kErrorStatusText) + std::to_string(status) + " " +
           Platform::HttpReasonPhrase(status);
}

// The whole download, shared by both forms: the body goes to a WebReqState that replaces the file at `path`
// only when everything arrived. Nothing here throws; a failure comes back described.
std::optional<Failure> DownloadToFile(const std::string& path, const std::string& url) {
    try {
        if (!Core::FileUtil::EnsureFolder(path))
            return Failure{FailureKind::Setup, "cannot create the folder of " + path};
    } catch (const std::exception& e) {
        return Failure{FailureKind::Setup, e.what()};
    }
    HttpClientRequest request;
    request.url = url;
    std::optional<WebReqState> state;
    std::optional<Failure> failure;
    auto result = HttpClient::Get(
        request,
        [&](long status) {
            if (status != 200) {
                failure = Failure{FailureKind::Status, ErrorStatusMessage(status), status};
                return false;
            }
            try {
                state.emplace(path);
            } catch (const std::exception& e) {
                failure = Failure{FailureKind::FileOpen, e.what()};
                return false;
            }
            return true;
        },
        [&](std::span<const std::uint8_t> chunk) {
            try {
                state->Write(chunk);
                return true;
            } catch (const std::exception& e) {
                failure = Failure{FailureKind::FileWrite, e.what()};
                return false;
            }
        });
    if (failure)
        return failure;
    if (result.outcome != HttpClientOutcome::Completed || !state)
        return Failure{FailureKind::Transport, result.error.empty() ? "the transfer did not complete" : result.error};
    try {
        state->Commit();
    } catch (const std::exception& e) {
        return Failure{FailureKind::FileWrite, e.what()};
    }
    return std::nullopt;
}

void Report(const HttpHelper::CompleteFunction& completeFunction, bool success, const std::string& tag) {
    if (completeFunction)
        completeFunction(success, tag);
}

} // namespace

HttpHelper::HttpHelper(std::string localPath, std::string remoteUrl, std::string tag, CompleteFunction nextFunc)
    : path(std::move(localPath)), httpUrl(std::move(remoteUrl)), tag(std::move(tag)),
      completeFunction(std::move(nextFunc)) {}

bool HttpHelper::CheckPathState(const std::string& url) {
    HttpClientRequest request;
    request.url = url;
    request.userAgent = kCheckUserAgent;
    request.timeoutMs = kCheckTimeoutMs;
    request.followRedirects = false;
    long status = 0;
    try {
        // Stopping at the status closes the response without reading the body.
        auto result = HttpClient::Get(request,
                                      [&](long code) {
                                          status = code;
                                          return false;
                                      },
                                      {});
        if (result.outcome == HttpClientOutcome::TransportError) {
            Platform::Log::Info(result.error);
            return false;
        }
    } catch (const std::exception& e) {
        Platform::Log::Info(e.what());
        return false;
    }
    if (status == 200)
        return true;
    if (status >= 400)
        Platform::Log::Info(ErrorStatusMessage(status));
    else
        Platform::Log::Info(kErrorCodePrefix + Platform::HttpStatusName(status));
    return false;
}

void HttpHelper::AsyDownLoad() {
    // The work item keeps its own copies: the helper may go before the download ends.
    auto work = [path = path, httpUrl = httpUrl, tag = tag, completeFunction = completeFunction] {
        auto failure = DownloadToFile(path, httpUrl);
        if (failure) {
            switch (failure->kind) {
            case FailureKind::Setup:
                Platform::Log::Exception(failure->message);
                break;
            case FailureKind::Transport:
                Platform::Log::Error(Platform::RedactUrl(httpUrl) + kUrlErrorSeparator + failure->message);
                break;
            case FailureKind::Status:
                Platform::Log::Error(kDownloadErrorPrefix + tag + " " + Platform::HttpStatusName(failure->status));
                break;
            case FailureKind::FileOpen:
            case FailureKind::FileWrite:
                Platform::Log::Error(kFileErrorPrefix + failure->message);
                break;
            }
        }
        // Hand-off: the outcome is reported on this pool thread, as the caller was told.
        Report(completeFunction, !failure, tag);
    };
    try {
        Platform::ThreadPool::QueueUserWorkItem(std::move(work));
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
        Report(completeFunction, false, tag);
    }
}

bool HttpHelper::SyncDownLoad() {
    auto failure = DownloadToFile(path, httpUrl);
    if (failure) {
        Platform::Log::Error(kSyncFailurePrefix + failure->message);
        Platform::Log::Error(failure->message);
    }
    Report(completeFunction, !failure, tag);
    return !failure;
}

} // namespace Vorex::Framework::Http
