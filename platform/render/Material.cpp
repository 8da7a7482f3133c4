#include "platform/render/Material.h"

namespace Platform {

Material::Material(std::string shaderName, std::string name)
    : Object(std::move(name)), m_shaderName(std::move(shaderName)) {}

float Material::GetFloat(const std::string& name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::Black() : it->second;
}

Vector4 Material::GetVector(const std::string& name) const {
    auto it = m_vectors.find(name);
    return it == m_vectors.end() ? Vector4{} : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Object> texture) {
    if (texture)
        m_textures[name] = std::move(texture);
    else
        m_textures.erase(name);
}

std::shared_ptr<Object> Material::GetTexture(const std::string& name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    return m_floats.contains(name) || m_colors.contains(name) || m_vectors.contains(name) || m_textures.contains(name);
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    m_floats = other.m_floats;
    m_colors = other.m_colors;
    m_vectors = other.m_vectors;
    m_textures = other.m_textures;
    m_keywords = other.m_keywords;
    m_renderQueue = other.m_renderQueue;
}

} // namespace Platform
