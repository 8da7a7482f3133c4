// framework/http/downloader/bridge/AndroidJNIUtilBridge.h
//
// AndroidJNIUtilBridge — the download subsystem's name for the core's thread attach bridge
// (framework/core/device/AndroidJNIUtilBridge.h), filled with AndroidJNIUtil's operations at registration. An
// unset slot raises VorexException with its message.
//
// Every Java call of the subsystem follows JavaCall (below): argument checks first, then attach (an unset
// attach slot raises here), the calls in a protected region whose errors are logged with their full text and
// turn into the fallback, and detach on every path out.
// Threads: any thread; the attach helper behind the slots counts per thread.
#pragma once
#include <exception>
#include <utility>

#include "framework/core/device/AndroidJNIUtilBridge.h"
#include "framework/http/downloader/HttpDownloadLog.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {

using AndroidJNIUtilBridge = Vorex::Core::AndroidJNIUtilBridge;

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
