#include "framework/hotfix/base/HotfixLogger.h"

namespace Vorex::Framework::Hotfix {

void HotfixLogger::Log(const Core::LogList& items) {
    Core::Logger::Log(kTag, items);
}

void HotfixLogger::LogError(const Core::LogList& items) {
    Core::Logger::LogError(kTag, items);
}

void HotfixLogger::LogWarning(const Core::LogList& items) {
    Core::Logger::LogWarning(kTag, items);
}

} // namespace Vorex::Framework::Hotfix
