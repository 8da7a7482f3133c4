/*
 * Keeps values in small lists keyed by integer property id, found by linear search. A setter
 * reuses the slot its id already has, so an id occurs at most once in each list. Clear unsets
 * slots without removing them, so a lookup checks the set flag, or the pointer for textures, and
 * not just that a slot exists.
 */
#include "platform/render/MaterialPropertyBlock.h"

namespace Platform {

namespace {
// The slot of `id` (made unset on first use), set to a copy of `count` values.
template <class Slot, class T> void SetArray(std::vector<Slot>& slots, int id, const T* values, int count) {
    Slot* slot = nullptr;
    for (auto& s : slots)
        if (s.id == id)
            slot = &s;
    if (!slot)
        slot = &slots.emplace_back(Slot{id, false, {}});
    // A count of zero or less still marks the slot as set, with an empty array: GetArray then
    // gives the same as for an absent id, but IsEmpty returns false.
    slot->set = true;
    slot->values.assign(values, values + (count > 0 ? count : 0));
}
template <class Slot> const auto& GetArray(const std::vector<Slot>& slots, int id) {
    // Outlives the call, so a miss can return a reference too. A reference to a stored array holds
    // only until a new id joins the same list, which may move the slots.
    static const decltype(Slot::values) kEmpty;
    for (const auto& s : slots)
        if (s.id == id && s.set)
            return s.values;
    return kEmpty;
}
} // namespace

void MaterialPropertyBlock::SetVectorArray(int id, const Vector4* values, int count) {
    SetArray(m_vectors, id, values, count);
}

const std::vector<Vector4>& MaterialPropertyBlock::GetVectorArray(int id) const {
    return GetArray(m_vectors, id);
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

// Tells a float set to 0 from an absent one, which GetFloat cannot.
bool MaterialPropertyBlock::HasFloat(int id) const {
    for (const auto& s : m_scalars)
        if (s.id == id && s.set)
            return true;
    return false;
}

void MaterialPropertyBlock::SetFloatArray(int id, const float* values, int count) {
    SetArray(m_floats, id, values, count);
}

const std::vector<float>& MaterialPropertyBlock::GetFloatArray(int id) const {
    return GetArray(m_floats, id);
}

// A null texture keeps its slot, which then counts as unset in IsEmpty.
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
