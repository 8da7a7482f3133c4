/*
 * Forwards each list of values unchanged to the framework logger's function for the same severity,
 * adding the subsystem's tag.
 */
#include "framework/asset/base/AssetsLogger.h"

namespace Vorex::Framework::Asset {

void AssetsLogger::Log(const Core::LogList& items) {
    Core::Logger::Log(kTag, items);
}

void AssetsLogger::LogError(const Core::LogList& items) {
    Core::Logger::LogError(kTag, items);
}

void AssetsLogger::LogWarning(const Core::LogList& items) {
    Core::Logger::LogWarning(kTag, items);
}

} // namespace Vorex::Framework::Asset
