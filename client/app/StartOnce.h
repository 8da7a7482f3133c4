// client/app/StartOnce.h
//
// StartOnce — the samples' one way to start: the sample of type S is made and started on the first call only and
// lives until the process ends, as the quit hooks it registers need; later calls do nothing. Threads: main thread
// only.
#pragma once
#include <utility>

namespace Vorex::Client {

template <class S, class... Args> void StartOnce(Args&&... args) {
    static S sample;
    static const bool started = (static_cast<void>(sample.Start(std::forward<Args>(args)...)), true);
    static_cast<void>(started);
}

} // namespace Vorex::Client
