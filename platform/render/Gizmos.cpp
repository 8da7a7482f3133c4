/*
 * Appends every gizmo draw to one process-wide record together with the colour current at that
 * moment, and hands that list back for inspection. The draw calls all go through one helper, and a
 * process reset replaces the whole record.
 */
#include "platform/render/Gizmos.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Record {
    Color color = Color::White();
    std::vector<GizmoCommand> commands;
};

// Built on first use, so it does not depend on the order of static initialisation.
Record& TheRecord() {
    static Record record;
    return record;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Gizmos", [] { TheRecord() = {}; });

void Add(GizmoKind kind, Vector3 a, Vector3 b, float radius) {
    TheRecord().commands.push_back({kind, TheRecord().color, a, b, radius});
}

} // namespace

Color Gizmos::GetColor() {
    return TheRecord().color;
}
void Gizmos::SetColor(Color color) {
    TheRecord().color = color;
}
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) {
    Add(GizmoKind::WireCube, center, size, 0);
}
void Gizmos::DrawCube(Vector3 center, Vector3 size) {
    Add(GizmoKind::Cube, center, size, 0);
}
void Gizmos::DrawWireSphere(Vector3 center, float radius) {
    Add(GizmoKind::WireSphere, center, {}, radius);
}
void Gizmos::DrawSphere(Vector3 center, float radius) {
    Add(GizmoKind::Sphere, center, {}, radius);
}
void Gizmos::DrawLine(Vector3 from, Vector3 to) {
    Add(GizmoKind::Line, from, to, 0);
}
const std::vector<GizmoCommand>& Gizmos::Commands() {
    return TheRecord().commands;
}
void Gizmos::Clear() {
    // The current colour survives this; only the process reset turns it back to white.
    TheRecord().commands.clear();
}

} // namespace Platform
