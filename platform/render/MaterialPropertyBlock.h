// platform/render/MaterialPropertyBlock.h
//
// MaterialPropertyBlock — per-draw values handed beside a shared material to an instanced draw or set on a renderer
// (Renderer::SetPropertyBlock copies it): floats, float arrays, vector arrays and textures by property id
// (Shader::PropertyToID). Setting an array copies it (its length is kept); Clear empties the block but keeps the
// storage it grew, so a block refilled every change allocates only when it grows. Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class MaterialPropertyBlock {
public:
    void SetVectorArray(int id, const Vector4* values, int count);
    // The array set under `id`, or an empty one.
    const std::vector<Vector4>& GetVectorArray(int id) const;
    void SetFloat(int id, float value);
    // The float set under `id`, or 0.
    float GetFloat(int id) const;
    bool HasFloat(int id) const;
    void SetFloatArray(int id, const float* values, int count);
    // The array set under `id`, or an empty one.
    const std::vector<float>& GetFloatArray(int id) const;
    void SetTexture(int id, std::shared_ptr<Object> texture);
    // The texture set under `id`, or null.
    std::shared_ptr<Object> GetTexture(int id) const;
    void Clear();
    bool IsEmpty() const;

private:
    template <class T> struct ArraySlot {
        int id;
        bool set;
        std::vector<T> values;
    };
    struct TextureSlot {
        int id;
        std::shared_ptr<Object> texture;
    };
    struct ScalarSlot {
        int id;
        bool set;
        float value;
    };
    std::vector<ScalarSlot> m_scalars;
    std::vector<ArraySlot<Vector4>> m_vectors;
    std::vector<ArraySlot<float>> m_floats;
    std::vector<TextureSlot> m_textures;
};

} // namespace Platform
