// platform/render/BlurShader.h
//
// A blur shader of three CPU passes, as content ships for blurred backgrounds. Every pass reads the material's
// float "_DownSampleValue" (d):
// - pass 0 resamples the source to the target's size (bilinear at the target's texel centres);
// - pass 1 blurs along x: 0.25 S(x - d) + 0.5 S(x) + 0.25 S(x + d), S the source sampled linearly along the
//   row and clamped at its ends; pass 2 the same along y. The target has the source's size in passes 1 and 2.
// Threads: the shader is immutable; its passes run where the command list runs (main thread).
#pragma once
#include <memory>
#include <string>

#include "platform/render/Shader.h"

namespace Platform {

inline constexpr const char* kDownSampleValue = "_DownSampleValue";

std::shared_ptr<Shader> MakeSeparableBlurShader(std::string name);

} // namespace Platform
