// platform/engine/LayerMask.h
//
// LayerMask — the engine's layer names: the built-in ones ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2,
// "Water" 4, "UI" 5) and any a project sets; NameToLayer answers -1 for a name no layer has.
// Threads: main thread only.
#pragma once
#include <string>
#include <string_view>

namespace Platform {

class LayerMask {
public:
    static int NameToLayer(std::string_view name);
    // The empty text for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // Names a layer 0..31 (others throw std::invalid_argument).
    static void SetLayerName(int layer, std::string name);
};

} // namespace Platform
