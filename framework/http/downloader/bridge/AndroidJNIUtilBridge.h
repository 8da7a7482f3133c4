// framework/http/downloader/bridge/AndroidJNIUtilBridge.h
//
// AndroidJNIUtilBridge — thread attach and detach for the download subsystem's Java calls, filled with
// AndroidJNIUtil's operations at registration. An unset slot raises VorexException with its message.
//
// Every Java call of the subsystem follows JavaCall (below): argument checks first, then attach (an unset
// attach slot raises here), the calls in a protected region whose errors are logged with their full text and
// turn into the fallback, and detach on every path out.
// Threads: any thread; the attach helper behind the slots counts per thread.
#pragma once
#include <exception>
#include <functional>
#include <utility>

#include "framework/http/downloader/HttpDownloadLog.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {

class AndroidJNIUtilBridge {
public:
    static constexpr const char* kNoAttachCurrentThread = "Init AttachCurrentThread First.";
    static constexpr const char* kNoDetachCurrentThread = "Init DetachCurrentThread First.";

    static void SetAttachCurrentThread(std::function<void()> attachThread);
    static void AttachCurrentThread();
    static void SetDetachCurrentThread(std::function<void()> detachThread);
    static void DetachCurrentThread();
};

// One Java call bracket: attach, `body` (errors logged, `fallback` returned), detach.
template <class R, class F> R JavaCall(R fallback, F&& body) {
    AndroidJNIUtilBridge::AttachCurrentThread();
    R result = std::move(fallback);
    try {
        result = body();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    } catch (...) {
        HttpDownloadLog::LogErrorMsg("unknown error in a Java call");
    }
    AndroidJNIUtilBridge::DetachCurrentThread();
    return result;
}

template <class F> void JavaCall(F&& body) {
    JavaCall(0, [&] {
        body();
        return 0;
    });
}

} // namespace Vorex::Framework::Http::HttpDownloader::Bridge
