// platform/render/Material.h
//
// Material — a shader name with named properties (floats, colours, vectors, matrices, float and vector arrays,
// textures with their offset and scale) and a set of enabled keywords. The copy constructor makes an independent
// material with the same name and contents, which is how renderers make per-renderer instances ("<name> (Instance)").
// Threads: main thread only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/render/Shader.h"

namespace Platform {

class Material : public Object {
public:
    static constexpr const char* kInstanceSuffix = " (Instance)";

    explicit Material(std::string shaderName = "Standard", std::string name = "Material");
    // A material that runs `shader`'s passes (named after the shader); a null shader gives a material of
    // "Standard" without passes.
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;

    // The shader whose passes a blit runs; null for a material made from a shader name only.
    const std::shared_ptr<Shader>& GetShader() const { return m_shader; }

    const std::string& GetShaderName() const { return m_shaderName; }
    void SetShaderName(std::string shaderName) { m_shaderName = std::move(shaderName); }
    int GetRenderQueue() const { return m_renderQueue; }
    // Whether draws of this material may be GPU-instanced (off for a material made for one-at-a-time draws).
    bool GetEnableInstancing() const { return m_enableInstancing; }
    void SetEnableInstancing(bool on) { m_enableInstancing = on; }
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    void SetFloat(const std::string& name, float value) { m_floats[name] = value; }
    // The value, or 0 when the property is absent.
    float GetFloat(const std::string& name) const;
    void SetColor(const std::string& name, Color value) { m_colors[name] = value; }
    // The value, or opaque black when absent.
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, Vector4 value) { m_vectors[name] = value; }
    Vector4 GetVector(const std::string& name) const;
    void SetVector(int id, Vector4 value);
    Vector4 GetVector(int id) const;
    // Arrays of floats and of vectors, kept as given; absent: empty.
    void SetFloatArray(const std::string& name, std::vector<float> values) { m_floatArrays[name] = std::move(values); }
    void SetFloatArray(int id, std::vector<float> values);
    const std::vector<float>& GetFloatArray(const std::string& name) const;
    void SetVectorArray(const std::string& name, std::vector<Vector4> values) {
        m_vectorArrays[name] = std::move(values);
    }
    void SetVectorArray(int id, std::vector<Vector4> values);
    const std::vector<Vector4>& GetVectorArray(const std::string& name) const;
    // Integers are kept as floats, as the engine does.
    void SetInt(const std::string& name, int value) { m_floats[name] = static_cast<float>(value); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetMatrix(const std::string& name, const Matrix4x4& value) { m_matrices[name] = value; }
    // The value, or the identity when absent.
    Matrix4x4 GetMatrix(const std::string& name) const {
        auto it = m_matrices.find(name);
        return it == m_matrices.end() ? Matrix4x4::Identity() : it->second;
    }
    // Textures are any engine object (texture data from bundles, render targets); null clears the slot.
    void SetTexture(const std::string& name, std::shared_ptr<Object> texture);
    std::shared_ptr<Object> GetTexture(const std::string& name) const;
    // True when some property of any kind has this name.
    bool HasProperty(const std::string& name) const;
    // The same by property id (Shader::PropertyToID).
    bool HasProperty(int id) const;
    float GetFloat(int id) const;
    void SetFloat(int id, float value);
    Color GetColor(int id) const;
    void SetColor(int id, Color value);
    // The placement of a texture slot's image: (0, 0) until set.
    void SetTextureOffset(const std::string& name, Vector2 offset) { m_textureOffsets[name] = offset; }
    void SetTextureOffset(int id, Vector2 offset);
    Vector2 GetTextureOffset(const std::string& name) const;
    // The scale of a texture slot's image: (1, 1) until set.
    void SetTextureScale(const std::string& name, Vector2 scale) { m_textureScales[name] = scale; }
    Vector2 GetTextureScale(const std::string& name) const;

    void EnableKeyword(const std::string& keyword) { m_keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { m_keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return m_keywords.contains(keyword); }
    // Enabled keywords in sorted order.
    std::vector<std::string> GetShaderKeywords() const { return {m_keywords.begin(), m_keywords.end()}; }

    // Takes every property and keyword of `other` (shader and name stay).
    void CopyPropertiesFromMaterial(const Material& other);

private:
    std::shared_ptr<Shader> m_shader;
    std::string m_shaderName;
    int m_renderQueue = 2000;
    bool m_enableInstancing = false;
    std::map<std::string, float> m_floats;
    std::map<std::string, Color> m_colors;
    std::map<std::string, Vector4> m_vectors;
    std::map<std::string, std::vector<float>> m_floatArrays;
    std::map<std::string, std::vector<Vector4>> m_vectorArrays;
    std::map<std::string, Matrix4x4> m_matrices;
    std::map<std::string, std::shared_ptr<Object>> m_textures;
    std::map<std::string, Vector2> m_textureOffsets;
    std::map<std::string, Vector2> m_textureScales;
    std::set<std::string> m_keywords;
};

} // namespace Platform
