#include "framework/core/report/ReportSender.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "framework/core/report/ReportConsts.h"

namespace Vorex::Core::ReportSystem {
namespace {

constexpr long kConnectTimeoutMs = 10000;
constexpr long kStallSeconds = 30;
constexpr long kTotalTimeoutSeconds = 100;
constexpr int kPollMs = 1000;

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

} // namespace

CurlReportSender::CurlReportSender() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
}

CurlReportSender::~CurlReportSender() {
    curl_multi_cleanup(Multi(m_multi));
}

void CurlReportSender::Abort() {
    m_aborted.store(true);
    curl_multi_wakeup(Multi(m_multi));
}

ReportPostResult CurlReportSender::Post(const std::string& url, const std::string& body) {
    ReportPostResult result;
    if (m_aborted.load()) {
        result.error = "report upload aborted";
        return result;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr || m_multi == nullptr) {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        result.error = "curl_easy_init failed";
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(
        headers, (std::string(ReportConsts::kBodyRawSizeHeader) + ": " + std::to_string(body.size())).c_str());
    headers = curl_slist_append(
        headers, (std::string(ReportConsts::kApiVersionHeader) + ": " + ReportConsts::kApiVersion).c_str());
    headers = curl_slist_append(headers, "Connection: close");
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    CURLM* multi = Multi(m_multi);
    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        if (m_aborted.load()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            std::snprintf(errorText, sizeof errorText, "report upload aborted");
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);

    if (finished && code == CURLE_OK && status != 0) {
        result.responded = true;
        result.status = status;
    } else {
        result.error = errorText[0] != '\0' ? std::string(errorText)
                                            : std::string(curl_easy_strerror(finished ? code : CURLE_FAILED_INIT));
    }
    return result;
}

} // namespace Vorex::Core::ReportSystem
