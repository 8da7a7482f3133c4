/*
 * Stores a material's values in a property block that several materials can share, copying it only
 * when one of them changes. Reads go straight to the current block, and changes go through Edit,
 * which first makes sure that nobody else holds it. RecordFrom takes a cheap snapshot by sharing
 * the block, and DropRecording lets go of it, after which the source can reuse the block from its
 * spares. Overloads taking an id look up the name and call the overload for names.
 */
#include "platform/render/Material.h"

#include "platform/render/Shader.h"

namespace Platform {

namespace {

// Assigns `from` into `to` value by value when both hold the same names (keeping the nodes, and the storage of
// array values), and as a whole otherwise.
template <class Map> void Refill(Map& to, const Map& from) {
    // The first pass only compares names, so `to` is never left half assigned. Sizes are equal, so
    // reaching its end means that every name matched. Names A, B against A, C stop at B and fall
    // through to the full copy.
    if (to.size() == from.size()) {
        auto out = to.begin();
        for (auto in = from.begin(); in != from.end() && out->first == in->first; ++in)
            ++out;
        if (out == to.end()) {
            out = to.begin();
            for (const auto& [name, value] : from)
                (out++)->second = value;
            return;
        }
    }
    to = from;
}

} // namespace

// The block is made at once because the getters use m_props without a null check.
Material::Material(std::string shaderName, std::string name)
    : Object(std::move(name)), m_shaderName(std::move(shaderName)), m_props(std::make_shared<Properties>()) {}

// Shares the block, so the first change on either side separates them. The spares are not taken
// over.
Material::Material(const Material& other)
    : Object(other), m_shader(other.m_shader), m_shaderName(other.m_shaderName), m_renderQueue(other.m_renderQueue),
      m_enableInstancing(other.m_enableInstancing), m_props(other.m_props) {}

// Has to cover every kind of property: one left out would keep the old values of the reused spare.
void Material::Properties::Refill(const Properties& from) {
    Platform::Refill(floats, from.floats);
    Platform::Refill(colors, from.colors);
    Platform::Refill(vectors, from.vectors);
    Platform::Refill(floatArrays, from.floatArrays);
    Platform::Refill(vectorArrays, from.vectorArrays);
    Platform::Refill(matrices, from.matrices);
    Platform::Refill(textures, from.textures);
    Platform::Refill(textureOffsets, from.textureOffsets);
    Platform::Refill(textureScales, from.textureScales);
    if (keywords != from.keywords)
        keywords = from.keywords;
}

// Gives the block to write to. It may replace m_props, so iterators and references taken from the
// block before the call must not be used after it.
Material::Properties& Material::Edit() {
    // A count of 1 means that this material is the only holder, so writing in place is seen by
    // nobody else.
    if (m_props.use_count() == 1)
        return *m_props;
    // Bounds what a material keeps for recordings that hold its earlier blocks (a long chain of changes
    // between recordings in one frame allocates past it, as it did before).
    constexpr std::size_t kMaxSpare = 16;
    // A spare with a count of 1 is held by this list alone: the recordings that shared it have
    // moved on.
    for (auto& spare : m_spare) {
        if (spare.use_count() == 1) {
            // The values are copied before the swap, while m_props is still the current block. The
            // shared block then takes the spare's slot, so the list does not grow.
            spare->Refill(*m_props);
            std::swap(spare, m_props);
            return *m_props;
        }
    }
    auto own = std::make_shared<Properties>(*m_props);
    // With 16 spares already held the old block is not kept. The assignment below gives up this
    // material's hold on it, and it lives on only through its other holders.
    if (m_spare.size() < kMaxSpare)
        m_spare.push_back(std::move(m_props));
    m_props = std::move(own);
    return *m_props;
}

// After this the block has at least two holders, so the next change to `of` goes to another block
// and the recording keeps its values.
void Material::RecordFrom(const Material& of) {
    if (GetName() != of.GetName())
        SetName(of.GetName());
    m_shader = of.m_shader;
    m_shaderName = of.m_shaderName;
    m_renderQueue = of.m_renderQueue;
    m_enableInstancing = of.m_enableInstancing;
    m_props = of.m_props;
}

void Material::DropRecording() {
    // The static pointer is itself a holder, so the count is at least 2 while a material uses this
    // block, and Edit never writes into it.
    static const auto kEmpty = std::make_shared<Properties>();
    m_shader.reset();
    m_props = kEmpty;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Testing first keeps a keyword that is already on from separating a shared block for nothing.
    if (!m_props->keywords.contains(keyword))
        Edit().keywords.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    if (m_props->keywords.contains(keyword)) {
        auto& keywords = Edit().keywords;
        // Searched for in the block Edit returned, which may not be the one tested above.
        keywords.erase(keywords.find(keyword));
    }
}

float Material::GetFloat(std::string_view name) const {
    auto it = m_props->floats.find(name);
    return it == m_props->floats.end() ? 0.0f : it->second;
}

// Both names are read before the body moves the pointer. A null shader gives the shader name
// "Standard" and the name "Material", with m_shader left null.
Material::Material(std::shared_ptr<Shader> shader)
    : Material(shader ? shader->GetName() : std::string("Standard"), shader ? shader->GetName() : "Material") {
    m_shader = std::move(shader);
}

Color Material::GetColor(std::string_view name) const {
    auto it = m_props->colors.find(name);
    return it == m_props->colors.end() ? Color::Black() : it->second;
}

Vector4 Material::GetVector(std::string_view name) const {
    auto it = m_props->vectors.find(name);
    return it == m_props->vectors.end() ? Vector4{} : it->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Object> texture) {
    auto it = m_props->textures.find(name);
    // Nothing to do when the same texture is already set, or when null is given and none is
    // stored. Past this point a null texture therefore means that the entry exists, which the
    // erase below relies on.
    if (texture ? it != m_props->textures.end() && it->second == texture : it == m_props->textures.end())
        return;
    auto& textures = Edit().textures;
    // Edit may have switched blocks, so the earlier iterator cannot be used here.
    it = textures.find(name);
    if (!texture)
        textures.erase(it);
    else if (it != textures.end())
        it->second = std::move(texture);
    else
        textures.emplace(std::string(name), std::move(texture));
}

std::shared_ptr<Object> Material::GetTexture(std::string_view name) const {
    auto it = m_props->textures.find(name);
    return it == m_props->textures.end() ? nullptr : it->second;
}

// A name that has only a texture offset or scale, or is only a keyword, does not count as a
// property.
bool Material::HasProperty(std::string_view name) const {
    return m_props->floats.contains(name) || m_props->colors.contains(name) || m_props->vectors.contains(name) ||
           m_props->textures.contains(name) || m_props->floatArrays.contains(name) ||
           m_props->vectorArrays.contains(name) || m_props->matrices.contains(name);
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

// The reference points into the current block or at a shared empty list, so fetch it again after
// changing the material.
const std::vector<float>& Material::GetFloatArray(std::string_view name) const {
    static const std::vector<float> kEmpty;
    auto it = m_props->floatArrays.find(name);
    return it == m_props->floatArrays.end() ? kEmpty : it->second;
}

void Material::SetVectorArray(int id, std::vector<Vector4> values) {
    SetVectorArray(Shader::PropertyName(id), std::move(values));
}

const std::vector<Vector4>& Material::GetVectorArray(std::string_view name) const {
    static const std::vector<Vector4> kEmpty;
    auto it = m_props->vectorArrays.find(name);
    return it == m_props->vectorArrays.end() ? kEmpty : it->second;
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

// An unset scale is 1, 1 and an unset offset 0, 0, which together leave texture coordinates
// unchanged.
Vector2 Material::GetTextureScale(std::string_view name) const {
    auto it = m_props->textureScales.find(name);
    return it == m_props->textureScales.end() ? Vector2{1, 1} : it->second;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    auto it = m_props->textureOffsets.find(name);
    return it == m_props->textureOffsets.end() ? Vector2{} : it->second;
}

// Keywords come along because they are in the block, while the name, shader and instancing flag
// stay as they are.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    // Sharing the block is the copy: the first change on either side makes it its own.
    m_props = other.m_props;
    // Kept outside the block, so it has to be copied separately.
    m_renderQueue = other.m_renderQueue;
}

} // namespace Platform
