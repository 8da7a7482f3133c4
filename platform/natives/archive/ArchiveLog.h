// platform/natives/archive/ArchiveLog.h
//
// ArchiveLog — the extractor's process-wide log and callback switches: the registered log callback, the
// detail flag and the "callbacks allowed" flag. Lines go to the callback only while callbacks are allowed.
// Threads: any thread; the switches are atomics, so a line races harmlessly with a switch change.
#pragma once
#include <cstdint>
#include <string>

#include "platform/natives/archive/VorexArchive.h"

namespace Platform::Natives::Archive {

class ArchiveLog {
public:
    static void SetCallback(VxArchiveLogFn callback);
    static void SetDetail(bool on);
    static void SetCallbacksAllowed(bool on);

    static bool Detail();
    static bool CallbacksAllowed();

    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    // Info lines that only appear with the detail flag on.
    static void Detailed(const std::string& message);

private:
    static void Write(VxArchiveLogLevel level, const std::string& message);
};

} // namespace Platform::Natives::Archive
