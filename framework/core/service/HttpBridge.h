// framework/core/service/HttpBridge.h
//
// HttpBridge — hooks through which code outside the HTTP subsystem reaches the native downloader.
// The downloader wrapper installs them when first used; a call on an empty hook raises its fixed
// "Init ... First." message. Written on the main thread at start-up, read afterwards from any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Vorex::Core::Service {

class HttpBridge {
public:
    static constexpr const char* kNoCalcRealDownloadSize = "Init CalcRealDownloadSize First.";
    static constexpr const char* kNoSetNetworkStatusObseverUrls = "Init SetNetworkStatusObseverUrls First.";
    static constexpr const char* kNoSetInvokeCallback = "Init SetInvokeCallback First.";
    static constexpr const char* kNoSetLimitSpeed = "Init SetLimitSpeed First.";
    static constexpr const char* kNoGenAndroidJavaClass = "Init GenAndroidJavaClass First.";
    static constexpr const char* kNoDisposeAndroidJavaClass = "Init DisposeAndroidJavaClass First.";

    static void InitCalcRealDownloadSize(std::function<std::int64_t(const std::string&, std::int64_t)> hook);
    // Bytes still to download for a partly written destination file of the target size.
    static std::int64_t CalcRealDownloadSize(const std::string& destPath, std::int64_t targetSize);

    static void InitSetNetworkStatusObseverUrls(std::function<void(const std::string&)> hook);
    static void SetNetworkStatusObseverUrls(const std::string& urls);

    static void InitSetInvokeCallback(std::function<void(bool)> hook);
    static void SetInvokeCallback(bool invoke);

    static void InitSetLimitSpeed(std::function<void(std::int64_t)> hook);
    static void SetLimitSpeed(std::int64_t speed);

    static void InitGenAndroidJavaClass(std::function<void()> hook);
    static void GenAndroidJavaClass();

    static void InitDisposeAndroidJavaClass(std::function<void()> hook);
    static void DisposeAndroidJavaClass();
};

} // namespace Vorex::Core::Service
