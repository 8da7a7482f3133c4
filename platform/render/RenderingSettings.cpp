/*
 * Keeps one process-wide pair of dynamic-resolution factors, replaced together and stored exactly
 * as given.
 */
#include "platform/render/RenderingSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {
struct Factors {
    float width = 1;
    float height = 1;
};
// A function-local static is built on first use, so callers during static initialisation in other
// files still find it constructed.
Factors& TheFactors() {
    static Factors factors;
    return factors;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "ScalableBufferManager", [] { TheFactors() = {}; });
} // namespace

float ScalableBufferManager::widthScaleFactor() {
    return TheFactors().width;
}
float ScalableBufferManager::heightScaleFactor() {
    return TheFactors().height;
}
void ScalableBufferManager::ResizeBuffers(float widthScale, float heightScale) {
    TheFactors() = {widthScale, heightScale};
}

} // namespace Platform
