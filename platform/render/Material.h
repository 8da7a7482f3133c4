// platform/render/Material.h
//
// Material — a shader name with named properties (floats, colours, vectors, matrices, float and vector arrays,
// textures with their offset and scale) and a set of enabled keywords. The copy constructor makes an independent
// material with the same name and contents, which is how renderers make per-renderer instances ("<name> (Instance)").
// The properties and keywords sit in one immutable-while-shared block: a copy or a command list's recording shares
// the block, and the first change of a material whose block is shared gives it a block of its own (taken from the
// blocks it let go of once no recording holds them, so a material recorded and changed each frame allocates
// nothing once warm). A change that leaves a value as it is (bit for bit) copies nothing.
// Threads: main thread only.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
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
    // Shares `other`'s property block until either changes.
    Material(const Material& other);

    // The shader whose passes a blit runs; null for a material made from a shader name only.
    const std::shared_ptr<Shader>& GetShader() const { return m_shader; }

    const std::string& GetShaderName() const { return m_shaderName; }
    void SetShaderName(std::string shaderName) { m_shaderName = std::move(shaderName); }
    int GetRenderQueue() const { return m_renderQueue; }
    // Whether draws of this material may be GPU-instanced (off for a material made for one-at-a-time draws).
    bool GetEnableInstancing() const { return m_enableInstancing; }
    void SetEnableInstancing(bool on) { m_enableInstancing = on; }
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    void SetFloat(std::string_view name, float value) { Put(&Properties::floats, name, value); }
    // The value, or 0 when the property is absent.
    float GetFloat(std::string_view name) const;
    void SetColor(std::string_view name, Color value) { Put(&Properties::colors, name, value); }
    // The value, or opaque black when absent.
    Color GetColor(std::string_view name) const;
    void SetVector(std::string_view name, Vector4 value) { Put(&Properties::vectors, name, value); }
    Vector4 GetVector(std::string_view name) const;
    void SetVector(int id, Vector4 value);
    Vector4 GetVector(int id) const;
    // Arrays of floats and of vectors, kept as given; absent: empty. An array passed by reference is copied into
    // the stored one's storage (no allocation when it fits, as for a feature's own array set each frame).
    void SetFloatArray(std::string_view name, const std::vector<float>& values) {
        Put(&Properties::floatArrays, name, values);
    }
    void SetFloatArray(std::string_view name, std::vector<float>&& values) {
        Put(&Properties::floatArrays, name, std::move(values));
    }
    void SetFloatArray(int id, std::vector<float> values);
    const std::vector<float>& GetFloatArray(std::string_view name) const;
    void SetVectorArray(std::string_view name, const std::vector<Vector4>& values) {
        Put(&Properties::vectorArrays, name, values);
    }
    void SetVectorArray(std::string_view name, std::vector<Vector4>&& values) {
        Put(&Properties::vectorArrays, name, std::move(values));
    }
    void SetVectorArray(int id, std::vector<Vector4> values);
    const std::vector<Vector4>& GetVectorArray(std::string_view name) const;
    // Integers are kept as floats, as the engine does.
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetMatrix(std::string_view name, const Matrix4x4& value) { Put(&Properties::matrices, name, value); }
    // The value, or the identity when absent.
    Matrix4x4 GetMatrix(std::string_view name) const {
        auto it = m_props->matrices.find(name);
        return it == m_props->matrices.end() ? Matrix4x4::Identity() : it->second;
    }
    // Textures are any engine object (texture data from bundles, render targets); null clears the slot.
    void SetTexture(std::string_view name, std::shared_ptr<Object> texture);
    std::shared_ptr<Object> GetTexture(std::string_view name) const;
    // True when some property of any kind has this name.
    bool HasProperty(std::string_view name) const;
    // The same by property id (Shader::PropertyToID).
    bool HasProperty(int id) const;
    float GetFloat(int id) const;
    void SetFloat(int id, float value);
    Color GetColor(int id) const;
    void SetColor(int id, Color value);
    // The placement of a texture slot's image: (0, 0) until set.
    void SetTextureOffset(std::string_view name, Vector2 offset) { Put(&Properties::textureOffsets, name, offset); }
    void SetTextureOffset(int id, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view name) const;
    // The scale of a texture slot's image: (1, 1) until set.
    void SetTextureScale(std::string_view name, Vector2 scale) { Put(&Properties::textureScales, name, scale); }
    Vector2 GetTextureScale(std::string_view name) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return m_props->keywords.contains(keyword); }
    // Enabled keywords in sorted order.
    std::vector<std::string> GetShaderKeywords() const { return {m_props->keywords.begin(), m_props->keywords.end()}; }

    // Takes every property and keyword of `other` (shader and name stay).
    void CopyPropertiesFromMaterial(const Material& other);

    // For command lists, which keep their recordings' materials: this material becomes a recording of `of` (its
    // shader, names, queue, values and keywords), sharing `of`'s block and reusing this one's storage.
    void RecordFrom(const Material& of);
    // Lets go of what a kept recording pointed at (its shader and block), leaving it empty.
    void DropRecording();

private:
    struct Properties {
        std::map<std::string, float, std::less<>> floats;
        std::map<std::string, Color, std::less<>> colors;
        std::map<std::string, Vector4, std::less<>> vectors;
        std::map<std::string, std::vector<float>, std::less<>> floatArrays;
        std::map<std::string, std::vector<Vector4>, std::less<>> vectorArrays;
        std::map<std::string, Matrix4x4, std::less<>> matrices;
        std::map<std::string, std::shared_ptr<Object>, std::less<>> textures;
        std::map<std::string, Vector2, std::less<>> textureOffsets;
        std::map<std::string, Vector2, std::less<>> textureScales;
        std::set<std::string, std::less<>> keywords;

        // Takes `from`'s contents, assigning in place where the names match (no allocation then).
        void Refill(const Properties& from);
    };

    // The block to change: this material's own, copied first when a recording or a copy shares it.
    Properties& Edit();
    template <class Value, class Given>
    void Put(std::map<std::string, Value, std::less<>> Properties::*field, std::string_view name, Given&& value);

    std::shared_ptr<Shader> m_shader;
    std::string m_shaderName;
    int m_renderQueue = 2000;
    bool m_enableInstancing = false;
    std::shared_ptr<Properties> m_props;
    // Blocks given up while recordings held them; one is reused once nothing else holds it.
    std::vector<std::shared_ptr<Properties>> m_spare;
};

namespace detail {
// Whether storing `given` over `stored` would change nothing, bit for bit (so -0 over 0 is a change).
template <class T> bool SameBits(const T& stored, const T& given) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&stored, &given, sizeof(T)) == 0;
}
template <class T> bool SameBits(const std::vector<T>& stored, const std::vector<T>& given) {
    static_assert(std::is_trivially_copyable_v<T>);
    return stored.size() == given.size() &&
           (stored.empty() || std::memcmp(stored.data(), given.data(), stored.size() * sizeof(T)) == 0);
}
} // namespace detail

template <class Value, class Given>
void Material::Put(std::map<std::string, Value, std::less<>> Properties::*field, std::string_view name, Given&& value) {
    static_assert(std::is_same_v<std::decay_t<Given>, Value>);
    const auto& current = (*m_props).*field;
    if (auto it = current.find(name); it != current.end() && detail::SameBits(it->second, value))
        return;
    auto& values = Edit().*field;
    if (auto it = values.find(name); it != values.end())
        it->second = std::forward<Given>(value);
    else
        values.emplace(std::string(name), std::forward<Given>(value));
}

} // namespace Platform
