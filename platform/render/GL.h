// platform/render/GL.h
//
// GL — the graphics interface's view of a projection: GetGPUProjectionMatrix turns the engine's projection
// (clip z from -w to w) into the one the device uses: unchanged on OpenGL ES; elsewhere depth reversed to 1..0
// and, when rendering into a texture on a device whose texture coordinates start at the top, Y flipped.
// invertCulling: whether back-face culling is inverted for the draws that follow (a mirror renders with it on);
// process-wide, off after the process reset.
// Threads: any (reads the settable device description); invertCulling main thread only.
#pragma once
#include "platform/engine/Matrix4x4.h"

namespace Platform {

class GL {
public:
    static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);
    static bool invertCulling();
    static void SetInvertCulling(bool value);
};

} // namespace Platform
