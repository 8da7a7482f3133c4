#include "platform/engine/QualitySettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

float& Bias() {
    static float bias = 1;
    return bias;
}

int& MaxLevel() {
    static int level = 0;
    return level;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "QualitySettings", [] {
        Bias() = 1;
        MaxLevel() = 0;
    });

} // namespace

float QualitySettings::lodBias() {
    return Bias();
}
void QualitySettings::SetLodBias(float bias) {
    Bias() = bias;
}
int QualitySettings::maximumLODLevel() {
    return MaxLevel();
}
void QualitySettings::SetMaximumLODLevel(int level) {
    MaxLevel() = level;
}

} // namespace Platform
