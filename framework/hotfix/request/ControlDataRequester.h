// framework/hotfix/request/ControlDataRequester.h
//
// ControlDataRequester — fetches the control document of one resource version, trying the configured server
// addresses in turn (address = base / channel / version / version + ".json" + query). The answer's "Date" plus
// "Age" is the server date. onDone is called exactly once per Fetch: with the document and HotfixError::Null, or
// after every address was tried once with the last error (404 is HttpStatusCode404Error, other answers NetError,
// a body that is no document Exception, a document refused by its member checks InitError).
//
//     ControlDataRequester requester(urls, config, "1.0.3", onDone, "");
//     requester.Fetch();   // the web-request service answers on the main thread
//
// Threads: main thread; the web-request service calls back there. The requester must outlive its fetch.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/utility/TimeUtil.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"

namespace Platform {
class WebRequest;
}

namespace Vorex::Framework::Hotfix {

class ControlDataRequester {
public:
    using DateTime = ::DateTime;
    // (document or null, server date, error, message)
    using OnDone = std::function<void(const HFControlData*, DateTime, HotfixError, const std::string&)>;

    static constexpr const char* kNoServerUrls = "LocalConfig.serverUrls is null or .LocalConfig.serverUrls.Count == 0";
    static constexpr const char* kNullData = "HFControlData is null,Json:";
    static constexpr const char* kNotFound = "HttpStatusCode404Error, Can not get remote HFControlData json.";
    static constexpr const char* kNoData = "Can not get remote HFControlData json.";
    // "TryParse date(" + value + ") fail," + failure text.
    static constexpr const char* kDateParsePrefix = "TryParse date(";
    static constexpr const char* kDateParseSuffix = ") fail,";
    static constexpr std::int32_t kTimeoutSeconds = 5;

    ControlDataRequester(std::vector<std::string> urls, HotfixLocalConfig localConfig, std::string version,
                         OnDone onDone, std::string refreshQuery);

    // Starts over from the first address.
    void Fetch();

    // "?Time=" + UTC year, month, day, hour and minute / urlRefreshParam (0 for a divisor of 0), plain decimals.
    static std::string TimeQuery(const DateTime& utcNow, std::int32_t urlRefreshParam);
    // An HTTP date ("Mon, 01 Dec 2026 10:00:00 GMT") as UTC; raises std::invalid_argument when it is none.
    static DateTime ParseHttpDate(std::string_view text);
    // The address of `version`'s document under `baseUrl`.
    static std::string DocumentUrl(const std::string& baseUrl, const std::string& channel, const std::string& version,
                                   const std::string& query);

    std::int64_t ResponseCode() const { return responseCode; }

private:
    void FetchCurrent();
    void OnAnswer(const std::shared_ptr<Platform::WebRequest>& request);
    void Failed(HotfixError error, const std::string& message);
    DateTime AnswerDate() const;

    OnDone onDone;
    HotfixLocalConfig localConfig;
    std::string version;
    std::optional<HFControlData> lastData;
    std::vector<std::string> urls;
    std::string refreshQuery;
    std::size_t urlIndex = 0;
    std::int64_t responseCode = -1;
    std::optional<DateTime> serverDate;
    // Guards the callbacks of a fetch against a requester that is gone.
    std::shared_ptr<ControlDataRequester*> m_alive;
};

} // namespace Vorex::Framework::Hotfix
