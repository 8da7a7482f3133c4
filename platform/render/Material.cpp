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
           m_textures.contains(name) || m_floatArrays.contains(name) || m_vectorArrays.contains(name) ||
           m_matrices.contains(name);
}

void Material::SetVector(int id, Vector4 value) {
    SetVector(Shader::PropertyName(id), value);
}

Vector4 Material::GetVector(int id) const {
    return GetVector(Shader::PropertyName(id));
}

void Material::SetFloatArray(int id, std::vector<float> values) {
    SetFloatArray(Shader::PropertyName(id), std::move(values));
}

const std::vector<float>& Material::GetFloatArray(const std::string& name) const {
    static const std::vector<float> kEmpty;
    auto it = m_floatArrays.find(name);
    return it == m_floatArrays.end() ? kEmpty : it->second;
}

void Material::SetVectorArray(int id, std::vector<Vector4> values) {
    SetVectorArray(Shader::PropertyName(id), std::move(values));
}

const std::vector<Vector4>& Material::GetVectorArray(const std::string& name) const {
    static const std::vector<Vector4> kEmpty;
    auto it = m_vectorArrays.find(name);
    return it == m_vectorArrays.end() ? kEmpty : it->second;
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

Vector2 Material::GetTextureScale(const std::string& name) const {
    auto it = m_textureScales.find(name);
    return it == m_textureScales.end() ? Vector2{1, 1} : it->second;
}


Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = m_textureOffsets.find(name);
    return it == m_textureOffsets.end() ? Vector2{} : it->second;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    m_floats = other.m_floats;
    m_colors = other.m_colors;
    m_vectors = other.m_vectors;
    m_floatArrays = other.m_floatArrays;
    m_vectorArrays = other.m_vectorArrays;
    m_matrices = other.m_matrices;
    m_vectorArrays = other.m_vectorArrays;
    m_floatArrays = other.m_floatArrays;
    m_textures = other.m_textures;
    m_textureOffsets = other.m_textureOffsets;
    m_textureScales = other.m_textureScales;
    m_keywords = other.m_keywords;
    m_renderQueue = other.m_renderQueue;
}

} // namespace Platform
