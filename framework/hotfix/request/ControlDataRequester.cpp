#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/hotfix/error/HotfixException.h"
#include "platform/json/JsonException.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/WebRequest.h"

namespace Vorex::Framework::Hotfix {

using ::DateTime;
using ::TimeSpan;

namespace {

int MonthOf(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (kMonths[i] == name)
            return static_cast<int>(i) + 1;
    return 0;
}

// The body is no document at all: nothing but blanks, or the text null.
bool IsNullBody(std::string_view body) {
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return true;
    const std::size_t last = body.find_last_not_of(" \t\r\n");
    return body.substr(first, last - first + 1) == "null";
}

std::int64_t AgeSeconds(const std::string& text) {
    std::int64_t age = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), age);
    return error == std::errc() && end == text.data() + text.size() ? age : 0;
}

} // namespace

ControlDataRequester::ControlDataRequester(std::vector<std::string> urls_, HotfixLocalConfig localConfig_,
                                           std::string version_, OnDone onDone_, std::string refreshQuery_)
    : onDone(std::move(onDone_)), localConfig(std::move(localConfig_)), version(std::move(version_)),
      urls(std::move(urls_)), refreshQuery(std::move(refreshQuery_)),
      m_alive(std::make_shared<ControlDataRequester*>(this)) {}

std::string ControlDataRequester::TimeQuery(const DateTime& utcNow, std::int32_t urlRefreshParam) {
    const int minutes = urlRefreshParam == 0 ? 0 : utcNow.Minute() / urlRefreshParam;
    return "?Time=" + std::to_string(utcNow.Year()) + std::to_string(utcNow.Month()) + std::to_string(utcNow.Day()) +
           std::to_string(utcNow.Hour()) + std::to_string(minutes);
}

DateTime ControlDataRequester::ParseHttpDate(std::string_view text) {
    // RFC 1123 form: "Mon, 01 Dec 2026 10:00:00 GMT".
    char weekday[4] = {}, month[4] = {}, zone[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    int consumed = 0;
    if (std::sscanf(copy.c_str(), "%3s, %d %3s %d %d:%d:%d %3s%n", weekday, &day, month, &year, &hour, &minute, &second,
                    zone, &consumed) != 8 ||
        static_cast<std::size_t>(consumed) != copy.size() || std::string_view(zone) != "GMT" || MonthOf(month) == 0)
        throw std::invalid_argument("not an HTTP date");
    return DateTime(year, MonthOf(month), day, hour, minute, second, DateTimeKind::Utc);
}

std::string ControlDataRequester::DocumentUrl(const std::string& baseUrl, const std::string& channel,
                                              const std::string& version_, const std::string& query) {
    return Core::UriUtil::CombineUri({baseUrl, channel, version_, version_ + ".json" + query});
}

void ControlDataRequester::Fetch() {
    urlIndex = 0;
    responseCode = -1;
    serverDate.reset();
    FetchCurrent();
}

DateTime ControlDataRequester::AnswerDate() const {
    return serverDate ? *serverDate : DateTime::UtcNow();
}

void ControlDataRequester::FetchCurrent() {
    if (urls.empty()) {
        onDone(lastData ? &*lastData : nullptr, AnswerDate(), HotfixError::InitError, kNoServerUrls);
        return;
    }
    const std::string& base = urls[std::min(urlIndex, urls.size() - 1)];
    const std::string query =
        refreshQuery.empty() ? TimeQuery(DateTime::UtcNow(), localConfig.urlRefreshParam) : refreshQuery;
    const std::string url = DocumentUrl(base, localConfig.ChannelId(), version, query);
    std::weak_ptr<ControlDataRequester*> alive = m_alive;
    Core::Service::ServiceFactory::GetHttpWebRequestService()->GetRequest(
        url, kTimeoutSeconds, [alive](std::shared_ptr<Platform::WebRequest> request) {
            if (const auto self = alive.lock())
                (*self)->OnAnswer(request);
        });
}

void ControlDataRequester::OnAnswer(const std::shared_ptr<Platform::WebRequest>& request) {
    responseCode = request ? request->ResponseCode() : -1;
    if (!request || request->Result() != Platform::WebRequestResult::Success || responseCode != 200) {
        if (responseCode == 404)
            Failed(HotfixError::HttpStatusCode404Error, kNotFound);
        else
            Failed(HotfixError::NetError, kNoData);
        return;
    }
    const auto handler = request->GetDownloadHandler();
    const std::string body = handler ? handler->Text() : std::string();
    const std::int64_t age = AgeSeconds(request->GetResponseHeader("Age"));
    const std::string date = request->GetResponseHeader("Date");
    if (!date.empty()) {
        try {
            serverDate = ParseHttpDate(date) + TimeSpan::FromSeconds(age);
        } catch (const std::exception& e) {
            HotfixLogger::LogError({std::string(kDateParsePrefix) + date + kDateParseSuffix + e.what()});
            serverDate.reset();
        }
    }
    if (IsNullBody(body)) {
        Failed(HotfixError::InitError, kNullData + body);
        return;
    }
    try {
        lastData = HFControlData::FromJson(body);
    } catch (const HotfixException& e) {
        Failed(e.errorType(), e.BaseMessage());
        return;
    } catch (const std::exception& e) {
        Failed(HotfixError::Exception, e.what());
        return;
    }
    onDone(&*lastData, AnswerDate(), HotfixError::Null, "");
}

void ControlDataRequester::Failed(HotfixError error, const std::string& message) {
    ++urlIndex;
    if (urlIndex < urls.size()) {
        FetchCurrent();
        return;
    }
    onDone(lastData ? &*lastData : nullptr, AnswerDate(), error, message);
}

} // namespace Vorex::Framework::Hotfix
