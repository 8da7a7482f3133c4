// platform/render/DebugLines.h
//
// Debug — lines drawn for debugging (the editor's scene view would show them). Headless nothing is shown; each
// line is recorded with its ends and colour until ClearLines, so a test reads what debug drawing asked for.
// Threads: main thread only. The process reset empties the record.
#pragma once
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

struct DebugLine {
    Vector3 start;
    Vector3 end;
    Color color;
};

class Debug {
public:
    static void DrawLine(Vector3 start, Vector3 end, Color color);
    static const std::vector<DebugLine>& Lines();
    static void ClearLines();
};

} // namespace Platform
