#include "client/uikit/MaterialExtension.h"

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Vorex::Shell {

bool MaterialExtension::GetFloatIfHave(const Platform::Material& m, int property, float& value) {
    if (!m.HasProperty(property)) {
        value = 0;
        return false;
    }
    value = m.GetFloat(property);
    return true;
}

bool MaterialExtension::GetColorIfHave(const Platform::Material& m, int property, Platform::Color& value) {
    if (!m.HasProperty(property)) {
        value = Platform::Color::White();
        return false;
    }
    value = m.GetColor(property);
    return true;
}

void MaterialExtension::SetTextureOffset(Platform::Material& m, const std::string& name, float x, float y) {
    m.SetTextureOffset(name, {x, y});
}

void MaterialExtension::SetTextureOffset(Platform::Material& m, int nameId, float x, float y) {
    m.SetTextureOffset(nameId, {x, y});
}

int RendererExtension::GetMaterialsCount(Platform::Renderer& renderer) {
    return static_cast<int>(renderer.GetMaterials().size());
}

std::shared_ptr<Platform::Material> RendererExtension::GetMaterialByIndex(Platform::Renderer& renderer, int index) {
    return renderer.GetMaterials().at(static_cast<std::size_t>(index));
}

} // namespace Vorex::Shell
