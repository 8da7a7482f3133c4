// world/pvs/PVSLog.h
//
// PVSLog — the PVS log facade: the message with the prefix "PVSLog: " at information, warning and error level,
// through the engine log. Error lines of the readers carry their own "[PVS]" prefix and go to Error directly.
// Threads: any thread.
#pragma once
#include <string_view>

namespace PVS {

class PVSLog {
public:
    static constexpr std::string_view kPrefix = "PVSLog: ";
    static void Log(std::string_view msg);
    static void LogWarning(std::string_view msg);
    static void LogError(std::string_view msg);
    // Without the prefix: the runtime's "[PVS]" lines.
    static void Error(std::string_view msg);
    static void Info(std::string_view msg);
};

} // namespace PVS
