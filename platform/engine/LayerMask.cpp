/*
 * Keeps one process-wide table of 32 layer names, indexed by layer number, that the three
 * LayerMask calls read or write. A reset hook registered at start-up puts the built-in names back,
 * dropping any set since.
 */
#include "platform/engine/LayerMask.h"

#include <array>
#include <stdexcept>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

std::array<std::string, 32> BuiltIn() {
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

// Main thread only.
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = BuiltIn();
    return names;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "LayerMask", [] { Names() = BuiltIn(); });

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // The lowest layer wins when two share a name. Unnamed slots are skipped, so an empty name
    // gives -1, not 3, the first unnamed built-in slot.
    for (int i = 0; i < 32; ++i)
        if (!Names()[static_cast<std::size_t>(i)].empty() && Names()[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[static_cast<std::size_t>(layer)] : std::string();
}

// An empty name makes the layer unnamed again.
void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= 32)
        throw std::invalid_argument("LayerMask: layers are 0 to 31");
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

} // namespace Platform
