/*
 * Keeps the profiler switch as one process-wide atomic flag and turns each marker into a journal
 * entry, whatever that flag says.
 */
#include "platform/engine/Profiler.h"

#include <atomic>
#include <string>

#include "platform/engine/Object.h"
#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
std::atomic<bool> g_enabled{false};
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Profiler", [] { g_enabled = false; });
} // namespace

bool Profiler::Enabled() {
    return g_enabled.load();
}

void Profiler::SetEnabled(bool enabled) {
    g_enabled.store(enabled);
}

// A null `object` becomes an empty second argument, so every marker entry has two arguments.
void Profiler::AddMarker(std::string_view name, const Object* object) {
    Journal::Record(kFacility, kAddMarker, {std::string(name), object ? object->GetName() : std::string()});
}

} // namespace Platform
