/*
 * Holds one process-wide set of environment values and a counter of changes to them. The ambient
 * setters, the reflection mode and the reflection intensity go through Change, which counts; Set,
 * SetSkybox and SetCustomReflection assign directly and leave the counter alone.
 */
#include "platform/render/RenderSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
RenderSettings::Values& State() {
    static RenderSettings::Values values;
    return values;
}
int& Changes() {
    static int changes = 0;
    return changes;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "RenderSettings", [] {
        State() = {};
        Changes() = 0;
    });
// Compares before writing: from an intensity of 1, setting 1 adds nothing and setting 0.5 adds
// one. A NaN equals nothing, itself included, so setting it counts each time.
template <class T> void Change(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    ++Changes();
}
} // namespace

// The reference is to the live state, so later setters show through it; copy the values to keep a
// snapshot.
const RenderSettings::Values& RenderSettings::Current() {
    return State();
}

// Replaces every field together, so start from a copy of Current() to keep the others.
void RenderSettings::Set(Values values) {
    State() = std::move(values);
}

void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
    State().skybox = std::move(material);
}

void RenderSettings::SetCustomReflection(std::shared_ptr<Object> cubemap) {
    State().customReflection = std::move(cubemap);
}

void RenderSettings::SetAmbientMode(AmbientMode mode) {
    Change(State().ambientMode, mode);
}

void RenderSettings::SetAmbientSkyColor(Color color) {
    Change(State().ambientSkyColor, color);
}

void RenderSettings::SetAmbientEquatorColor(Color color) {
    Change(State().ambientEquatorColor, color);
}

void RenderSettings::SetAmbientGroundColor(Color color) {
    Change(State().ambientGroundColor, color);
}

void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& probe) {
    Change(State().ambientProbe, probe);
}

void RenderSettings::SetDefaultReflectionMode(DefaultReflectionMode mode) {
    Change(State().defaultReflectionMode, mode);
}

void RenderSettings::SetReflectionIntensity(float intensity) {
    Change(State().reflectionIntensity, intensity);
}

int RenderSettings::ChangeCount() {
    return Changes();
}

} // namespace Platform
