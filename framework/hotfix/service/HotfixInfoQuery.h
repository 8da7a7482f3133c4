// framework/hotfix/service/HotfixInfoQuery.h
//
// HotfixInfoQuery — for hot-loaded code after the update: whether a patch is waiting on the servers for the
// installed version. One control-data request (HotfixService::QueryHotfixInfo); the answer is success(type,
// patch size, pre-download offered) or fail(error), by the first row that holds:
//   openHotfix is off in the local configuration          success(None), a warning (kQueryClosed);
//   no update run has finished in this process             success(None), an error log (kQueryTooEarly);
//   no version data                                        fail(NoResVersionData);
//   customTargetVersion is the installed version           success(None);
//   the request failed                                     success(None) for a 404 with ignoreInit404Error,
//                                                          else fail(its error);
//   the document names no entry                            success(None);
//   the entry is open (no open time, or it has passed)     success(type, size, false);
//   a store entry, or its version is being pre-downloaded  success(None);
//   autoPreDownload is off                                 success(type, size, true);
//   otherwise                                              success(None); a forced or recommended entry joins
//                                                          the running pre-download or starts one.
// Empty address arguments take the configured lists; others are ';'-separated (HotfixLocalConfigHelper::SplitUrls).
// Threads: main thread; the web-request service answers there, and the requester lives until one frame after.
#pragma once
#include <functional>
#include <string>

#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

class HotfixInfoQuery {
public:
    using QuerySuccess = std::function<void(HotFixType, double, bool)>;
    using QueryFail = std::function<void(HotfixError)>;

    static constexpr const char* kQueryClosed =
        "When hotfixLocalConfig.openHotfix is false QueryHotfixInfo will always get false. ";
    static constexpr const char* kQueryTooEarly = "Vorex Hotfix has not started or is going. Please call "
                                                  "QueryHotfixInfo after the hotfix is complete. ";

    // Nothing happens without `success`; a missing `fail` drops the failures.
    static void Run(QuerySuccess success, QueryFail fail, const std::string& serverUrls,
                    const std::string& customTargetVersion, const std::string& controlDataUrls);
};

} // namespace Vorex::Framework::Hotfix
