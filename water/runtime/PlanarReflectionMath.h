// water/runtime/PlanarReflectionMath.h
//
// The geometry of the planar reflection: the mirror matrix of a plane, the reflection texture's size, the mirror
// camera's position (the oblique projection for the mirror's clip plane is the camera's, Camera::ObliqueMatrix).
// Conventions: a plane is (n, d) with n . x + d = 0; matrices take column vectors (platform/engine/Matrix4x4.h).
// Threads: pure functions; any thread.
#pragma once
#include <utility>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "water/data/WaterSettingsData.h"

namespace WaterSystem::PlanarReflectionMath {

// Full 1, Half 0.5, Quarter 0.25, Eighth 0.125; any other value 0.5.
float Multiplier(Data::ResolutionMulltiplier multiplier);
// (floor(width x scale x multiplier), floor(height x scale x multiplier)).
std::pair<int, int> ReflectionResolution(int pixelWidth, int pixelHeight, float scale,
                                         Data::ResolutionMulltiplier multiplier);
// The reflection plane through `point` with unit normal `normal`, lowered by `clipPlaneOffset`.
Platform::Vector4 ReflectionPlane(Platform::Vector3 point, Platform::Vector3 normal, float clipPlaneOffset);
// Upper 3 x 3 = I - 2 n n^T, translation -2 d n, last row (0, 0, 0, 1).
Platform::Matrix4x4 ReflectionMatrix(Platform::Vector4 plane);
// The real camera's position mirrored at the height `planeY`.
Platform::Vector3 MirrorCameraPosition(Platform::Vector3 cameraPosition, float planeY);

} // namespace WaterSystem::PlanarReflectionMath
