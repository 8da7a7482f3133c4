// platform/render/BlurShader.h
//
// The engine's blur kernels: the three CPU passes that content's blur shaders name (a shader asset lists
// kBlurResampleKernel, kBlurHorizontalKernel, kBlurVerticalKernel as its passes 0, 1, 2). Every pass reads the
// material's float "_DownSampleValue" (d):
// - pass 0 resamples the source to the target's size (bilinear at the target's texel centres);
// - pass 1 blurs along x: 0.25 S(x - d) + 0.5 S(x) + 0.25 S(x + d), S the source sampled linearly along the
//   row and clamped at its ends; pass 2 the same along y. The target has the source's size in passes 1 and 2.
// Threads: the kernels hold no state; they run where the command list runs (main thread).
#pragma once
#include <optional>
#include <string_view>

#include "platform/render/Shader.h"

namespace Platform {

inline constexpr const char* kDownSampleValue = "_DownSampleValue";

inline constexpr const char* kBlurResampleKernel = "Blur/Resample";
inline constexpr const char* kBlurHorizontalKernel = "Blur/Horizontal";
inline constexpr const char* kBlurVerticalKernel = "Blur/Vertical";

// The engine's own kernel of `name`, or none (Shader::FindPassKernel asks here after the registered ones).
std::optional<ShaderPass> EnginePassKernel(std::string_view name);

} // namespace Platform
