// platform/render/Gizmos.h
//
// Gizmos — the editor's debug drawing as a record: wire and solid boxes, spheres and lines, each with the colour
// current when it was drawn (white at first). Headless nothing is shown; Commands() lists what was drawn since
// the last Clear, so a test checks the drawing of a debug display.
// Threads: main thread only. The process reset clears the record and the colour.
#pragma once
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

enum class GizmoKind { WireCube, Cube, WireSphere, Sphere, Line };

struct GizmoCommand {
    GizmoKind kind = GizmoKind::Line;
    Color color;
    Vector3 a;        // centre of a box or sphere, start of a line
    Vector3 b;        // size of a box, end of a line
    float radius = 0; // spheres
};

class Gizmos {
public:
    static Color GetColor();
    static void SetColor(Color color);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawLine(Vector3 from, Vector3 to);
    static const std::vector<GizmoCommand>& Commands();
    static void Clear();
};

} // namespace Platform
