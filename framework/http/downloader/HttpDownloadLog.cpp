#include "framework/http/downloader/HttpDownloadLog.h"

#include <atomic>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "platform/log/Log.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {
std::atomic<int> s_logModuleInited{0};
}

void HttpDownloadLog::LogErrorMsg(std::string_view msg) {
    Platform::Log::Error(msg);
}

void HttpDownloadLog::LogWarningMsg(std::string_view msg) {
    Platform::Log::Warning(msg);
}

void HttpDownloadLog::LogInfoMsg(std::string_view msg) {
    Platform::Log::Info(msg);
}

void HttpDownloadLog::InitLogModule() {
    int expected = 0;
    if (s_logModuleInited.compare_exchange_strong(expected, 1))
        LogInfoMsg(kLogModuleInitMessage);
}

std::string HttpDownloadLog::ExceptionText(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string(status == 0 && name ? name.get() : mangled) + ": " + e.what();
}

} // namespace Vorex::Framework::Http::HttpDownloader
