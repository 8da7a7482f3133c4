// platform/render/RenderSettings.h
//
// RenderSettings — the scene's render settings that materials read: the custom reflection cubemap (none until
// content sets it).
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/render/Texture2D.h"

namespace Platform {

class RenderSettings {
public:
    static std::shared_ptr<Texture> CustomReflection() { return Slot(); }
    static void SetCustomReflection(std::shared_ptr<Texture> cubemap) { Slot() = std::move(cubemap); }

private:
    static std::shared_ptr<Texture>& Slot() {
        static std::shared_ptr<Texture> cubemap;
        return cubemap;
    }
};

} // namespace Platform
