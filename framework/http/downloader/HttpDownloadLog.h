// framework/http/downloader/HttpDownloadLog.h
//
// HttpDownloadLog — the download subsystem's log lines, written to the engine log. The download manager's
// LogErrorMsg / LogWarningMsg / LogInfoMsg and its one-time log set-up forward here, so the binding and the
// manager share one set-up.
// Threads: any thread.
#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace Vorex::Framework::Http::HttpDownloader {

class HttpDownloadLog {
public:
    static constexpr const char* kLogModuleInitMessage = "HttpDownloadManager LogModule Init.";

    static void LogErrorMsg(std::string_view msg);
    static void LogWarningMsg(std::string_view msg);
    static void LogInfoMsg(std::string_view msg);
    // Once per process: logs kLogModuleInitMessage at info level.
    static void InitLogModule();

    // An error's full text: its type, then its message.
    static std::string ExceptionText(const std::exception& e);
};

} // namespace Vorex::Framework::Http::HttpDownloader
