// framework/http/web/HttpHelper.h
//
// HttpHelper — downloads one whole remote file to one local path with the platform's plain HTTP client,
// outside the download manager (no ranges, resume or checksum), and checks whether a URL answers 200. Each
// helper serves one download; its completion callback receives the outcome and the helper's tag, exactly once.
// The file is written to a temporary file first and replaces the local copy only when the whole body arrived,
// so a failed download keeps the old copy.
//
// Example:
//   HttpHelper helper(localPath, url, "notice", [](bool ok, const std::string& tag) { ... });
//   helper.AsyDownLoad();   // the callback runs on a thread-pool thread
//
// Threads: CheckPathState and SyncDownLoad block the calling thread, any thread. AsyDownLoad returns at once;
// its download and its callback run on the engine's thread pool, not on the main thread: a caller that needs
// the main thread hands the result over itself (VorexCore::AddMainThreadTask). The helper may be destroyed
// while its asynchronous download runs.
#pragma once
#include <functional>
#include <string>

namespace Vorex::Framework::Http {

class HttpHelper {
public:
    using CompleteFunction = std::function<void(bool success, const std::string& tag)>;

    static constexpr const char* kCheckUserAgent =
        "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko";
    static constexpr long kCheckTimeoutMs = 5000;
    static constexpr const char* kErrorCodePrefix = "error code :";
    static constexpr const char* kDownloadErrorPrefix = "Download error:";
    static constexpr const char* kFileErrorPrefix = "error:";
    static constexpr const char* kUrlErrorSeparator = " : ";
    static constexpr const char* kErrorStatusText = "The server answered with an error status: ";
    static constexpr const char* kSyncFailurePrefix = "HttpHelper.SyncDownLoad failed: ";

    HttpHelper(std::string localPath, std::string remoteUrl, std::string tag, CompleteFunction nextFunc);

    // A GET of `url` with the check user agent, a 5000 ms time-out and no redirects, closed as soon as the
    // status is known. True for 200 only; any other answer or failure logs an information line and gives false.
    static bool CheckPathState(const std::string& url);

    // Starts the download on the thread pool and returns at once.
    void AsyDownLoad();
    // Downloads on the calling thread, reports to the callback and returns the same outcome.
    bool SyncDownLoad();

    const std::string& Path() const { return path; }
    const std::string& HttpUrl() const { return httpUrl; }
    const std::string& Tag() const { return tag; }

private:
    std::string path;
    std::string httpUrl;
    std::string tag;
    CompleteFunction completeFunction;
};

} // namespace Vorex::Framework::Http
