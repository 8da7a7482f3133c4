// client/uikit/MaterialExtension.h
//
// MaterialExtension and RendererExtension — the game code's helpers over material properties (by property id)
// and a renderer's own material list.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace Platform {
class Material;
class Renderer;
} // namespace Platform

namespace Vorex::Shell {

class MaterialExtension {
public:
    // The value, or 0 and false when the material lacks the property.
    static bool GetFloatIfHave(const Platform::Material& m, int property, float& value);
    // The colour, or white and false.
    static bool GetColorIfHave(const Platform::Material& m, int property, Platform::Color& value);
    static void SetTextureOffset(Platform::Material& m, const std::string& name, float x, float y);
    static void SetTextureOffset(Platform::Material& m, int nameId, float x, float y);
};

class RendererExtension {
public:
    // Over the renderer's own materials (made from the shared ones on first use).
    static int GetMaterialsCount(Platform::Renderer& renderer);
    // Throws std::out_of_range for an index outside the list.
    static std::shared_ptr<Platform::Material> GetMaterialByIndex(Platform::Renderer& renderer, int index);
};

} // namespace Vorex::Shell
