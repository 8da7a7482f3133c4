#include "framework/core/report/ReportSender.h"

#include <exception>
#include <string>

#include "framework/core/report/ReportConsts.h"
#include "platform/net/HttpClient.h"

namespace Vorex::Core::ReportSystem {
namespace {

constexpr const char* kAbortedError = "report upload aborted";
constexpr const char* kContentType = "application/json";
constexpr long kConnectTimeoutMs = 10000;
constexpr long kStallSeconds = 30;
constexpr long kTotalTimeoutMs = 100000;

} // namespace

CurlReportSender::CurlReportSender() : m_abort(std::make_unique<Platform::HttpAbortSignal>()) {}

CurlReportSender::~CurlReportSender() = default;

void CurlReportSender::Abort() {
    m_abort->Abort();
}

ReportPostResult CurlReportSender::Post(const std::string& url, const std::string& body) {
    ReportPostResult result;
    Platform::HttpClientRequest request;
    request.url = url;
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.stallSeconds = kStallSeconds;
    request.timeoutMs = kTotalTimeoutMs;
    request.followRedirects = false;
    request.freshConnection = true;
    request.abort = m_abort.get();
    request.headers = {{"Content-Type", kContentType},
                       {ReportConsts::kBodyRawSizeHeader, std::to_string(body.size())},
                       {ReportConsts::kApiVersionHeader, ReportConsts::kApiVersion}};
    Platform::HttpClientResult posted;
    try {
        posted = Platform::HttpClient::Post(request, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()},
                                            {}, {});
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    if (posted.outcome == Platform::HttpClientOutcome::Completed && posted.statusCode != 0) {
        result.responded = true;
        result.status = posted.statusCode;
    } else if (posted.outcome == Platform::HttpClientOutcome::Aborted) {
        result.error = kAbortedError;
    } else {
        result.error = posted.error;
    }
    return result;
}

} // namespace Vorex::Core::ReportSystem
