#include "platform/render/Material.h"

#include "platform/render/Shader.h"

namespace Platform {

Material::Material(std::string shaderName, std::string name)
    : Object(std::move(name)), m_shaderName(std::move(shaderName)) {}

float Material::GetFloat(const std::string& name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

Material::Material(std::shared_ptr<Shader> shader)
    : Material(shader ? shader->GetName() : std::string("Standard"), shader ? shader->GetName() : "Material") {
    m_shader = std::move(shader);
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
    return m_floats.contains(name) || m_colors.contains(name) || m_vectors.contains(name) ||
           m_matrices.contains(name) || m_textures.contains(name);
}

bool Material::HasProperty(int id) const {
    return HasProperty(Shader::PropertyName(id));
}

float Material::GetFloat(int id) const {
    return GetFloat(Shader::PropertyName(id));
}

void Material::SetFloat(int id, float value) {
    SetFloat(Shader::PropertyName(id), value);
}

Color Material::GetColor(int id) const {
    return GetColor(Shader::PropertyName(id));
}

void Material::SetColor(int id, Color value) {
    SetColor(Shader::PropertyName(id), value);
}

void Material::SetTextureOffset(int id, Vector2 offset) {
    SetTextureOffset(Shader::PropertyName(id), offset);
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = m_textureOffsets.find(name);
    return it == m_textureOffsets.end() ? Vector2{} : it->second;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    m_floats = other.m_floats;
    m_colors = other.m_colors;
    m_vectors = other.m_vectors;
    m_matrices = other.m_matrices;
    m_vectorArrays = other.m_vectorArrays;
    m_floatArrays = other.m_floatArrays;
    m_textures = other.m_textures;
    m_textureOffsets = other.m_textureOffsets;
    m_keywords = other.m_keywords;
    m_renderQueue = other.m_renderQueue;
}

} // namespace Platform
