/*
 * Forwards messages to the engine log, one method per level. The Log-prefixed methods build a new
 * string with kPrefix in front; Error and Info pass the text on unchanged.
 */
#include "world/pvs/PVSLog.h"

#include <string>

#include "platform/log/Log.h"

namespace PVS {

void PVSLog::Log(std::string_view msg) {
    Platform::Log::Info(std::string(kPrefix) + std::string(msg));
}
void PVSLog::LogWarning(std::string_view msg) {
    Platform::Log::Warning(std::string(kPrefix) + std::string(msg));
}
void PVSLog::LogError(std::string_view msg) {
    Platform::Log::Error(std::string(kPrefix) + std::string(msg));
}
void PVSLog::Error(std::string_view msg) {
    Platform::Log::Error(msg);
}
void PVSLog::Info(std::string_view msg) {
    Platform::Log::Info(msg);
}

} // namespace PVS
