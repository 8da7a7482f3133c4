#include "platform/render/MaterialPropertyBlock.h"

namespace Platform {

void MaterialPropertyBlock::SetVectorArray(int id, const Vector4* values, int count) {
    VectorSlot* slot = nullptr;
    for (auto& s : m_vectors)
        if (s.id == id)
            slot = &s;
    if (!slot)
        slot = &m_vectors.emplace_back(VectorSlot{id, false, {}});
    slot->set = true;
    slot->values.assign(values, values + (count > 0 ? count : 0));
}

const std::vector<Vector4>& MaterialPropertyBlock::GetVectorArray(int id) const {
    static const std::vector<Vector4> kEmpty;
    for (const auto& s : m_vectors)
        if (s.id == id && s.set)
            return s.values;
    return kEmpty;
}

void MaterialPropertyBlock::SetFloat(int id, float value) {
    for (auto& s : m_scalars)
        if (s.id == id) {
            s.set = true;
            s.value = value;
            return;
        }
    m_scalars.push_back({id, true, value});
}

float MaterialPropertyBlock::GetFloat(int id) const {
    for (const auto& s : m_scalars)
        if (s.id == id && s.set)
            return s.value;
    return 0;
}

bool MaterialPropertyBlock::HasFloat(int id) const {
    for (const auto& s : m_scalars)
        if (s.id == id && s.set)
            return true;
    return false;
}

void MaterialPropertyBlock::SetFloatArray(int id, const float* values, int count) {
    FloatSlot* slot = nullptr;
    for (auto& s : m_floats)
        if (s.id == id)
            slot = &s;
    if (!slot)
        slot = &m_floats.emplace_back(FloatSlot{id, false, {}});
    slot->set = true;
    slot->values.assign(values, values + (count > 0 ? count : 0));
}

const std::vector<float>& MaterialPropertyBlock::GetFloatArray(int id) const {
    static const std::vector<float> kEmpty;
    for (const auto& s : m_floats)
        if (s.id == id && s.set)
            return s.values;
    return kEmpty;
}

void MaterialPropertyBlock::SetTexture(int id, std::shared_ptr<Object> texture) {
    for (auto& s : m_textures)
        if (s.id == id) {
            s.texture = std::move(texture);
            return;
        }
    m_textures.push_back({id, std::move(texture)});
}

std::shared_ptr<Object> MaterialPropertyBlock::GetTexture(int id) const {
    for (const auto& s : m_textures)
        if (s.id == id)
            return s.texture;
    return nullptr;
}

void MaterialPropertyBlock::Clear() {
    for (auto& s : m_scalars)
        s.set = false;
    for (auto& s : m_vectors) {
        s.set = false;
        s.values.clear();
    }
    for (auto& s : m_floats) {
        s.set = false;
        s.values.clear();
    }
    for (auto& s : m_textures)
        s.texture.reset();
}

bool MaterialPropertyBlock::IsEmpty() const {
    for (const auto& s : m_scalars)
        if (s.set)
            return false;
    for (const auto& s : m_vectors)
        if (s.set)
            return false;
    for (const auto& s : m_floats)
        if (s.set)
            return false;
    for (const auto& s : m_textures)
        if (s.texture)
            return false;
    return true;
}

} // namespace Platform
