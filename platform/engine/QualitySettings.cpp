/*
 * Holds the LOD bias and the other quality values in two function-local statics that the accessors
 * and the process reset share.
 */
#include "platform/engine/QualitySettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

float& Bias() {
    static float bias = 1;
    return bias;
}

QualityValues& Values() {
    static QualityValues values;
    return values;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "QualitySettings", [] {
        // Assigns into the existing objects, so a reference taken earlier from values() stays
        // valid and then shows the defaults.
        Bias() = 1;
        Values() = QualityValues{};
    });

} // namespace

float QualitySettings::lodBias() {
    return Bias();
}
void QualitySettings::SetLodBias(float bias) {
    Bias() = bias;
}
int QualitySettings::maximumLODLevel() {
    return Values().maximumLODLevel;
}
void QualitySettings::SetMaximumLODLevel(int level) {
    Values().maximumLODLevel = level;
}

QualityValues& QualitySettings::values() {
    return Values();
}

} // namespace Platform
