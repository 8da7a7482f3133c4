/*
 * Holds the process-wide culling flag and converts projections by rewriting matrix rows, so the
 * change applies to any point later multiplied by the result.
 */
#include "platform/render/GL.h"

#include "platform/engine/SystemInfo.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

bool& Inverted() {
    static bool inverted = false;
    return inverted;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "GL", [] { Inverted() = false; });

} // namespace

bool GL::invertCulling() {
    return Inverted();
}
void GL::SetInvertCulling(bool value) {
    Inverted() = value;
}

Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
    if (SystemInfo::GetGraphicsDeviceType() == GraphicsDeviceType::OpenGLES3)
        return projection;
    Matrix4x4 r = projection;
    // Row 1 yields clip y and row 2 clip z. Reads come from `projection`, not `r`, so no step sees
    // a changed row.
    for (int column = 0; column < 4; ++column) {
        if (renderIntoTexture && SystemInfo::GetGraphicsUVStartsAtTop())
            r.At(1, column) = -projection.At(1, column);
        // z' = 0.5 (w - z): -1..1 becomes a reversed 1..0.
        r.At(2, column) = 0.5f * (projection.At(3, column) - projection.At(2, column));
    }
    return r;
}

} // namespace Platform
