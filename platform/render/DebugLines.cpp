/*
 * Collects debug lines in one process-wide list, appended in call order and emptied by ClearLines
 * or the process reset.
 */
#include "platform/render/DebugLines.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
std::vector<DebugLine>& Record() {
    static std::vector<DebugLine> lines;
    return lines;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "DebugLines", [] { Record().clear(); });
} // namespace

void Debug::DrawLine(Vector3 start, Vector3 end, Color color) {
    Record().push_back({start, end, color});
}

// Refers to the live record: a later DrawLine may reallocate it and invalidate iterators.
const std::vector<DebugLine>& Debug::Lines() {
    return Record();
}

void Debug::ClearLines() {
    Record().clear();
}

} // namespace Platform
