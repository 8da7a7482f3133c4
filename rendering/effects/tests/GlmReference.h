// rendering/effects/tests/GlmReference.h
//
// GLM as the reference of the effects' matrices: a platform matrix as GLM's, and an element-wise comparison.
#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/engine/Matrix4x4.h"

namespace Elvora::Testing {

inline glm::mat4 ToGlm(const Platform::Matrix4x4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            g[c][r] = m.At(r, c);
    return g;
}

inline void ExpectNear(const glm::mat4& a, const glm::mat4& b, float tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "[" << c << "][" << r << "]";
}

} // namespace Elvora::Testing
