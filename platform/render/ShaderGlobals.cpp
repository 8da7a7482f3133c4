#include "platform/render/ShaderGlobals.h"

#include <map>
#include <variant>

#include "platform/engine/detail/TextMap.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Texture2D.h"

namespace Platform {
namespace {

using Value = std::variant<float, int, Vector4, Color, Matrix4x4, std::shared_ptr<Texture2D>, std::vector<float>,
                           std::vector<Matrix4x4>, std::vector<Vector4>>;

struct Entry {
    Value value;
    int writes = 0;
};

struct Store {
    // By property id: ids are small and dense (Shader::PropertyToID counts up from 0), so a write is an index, not
    // a search. An entry never written has no writes; ids no property has (below 0, or past kDenseIds) are kept
    // aside.
    static constexpr int kDenseIds = 1 << 16;
    std::vector<Entry> values;
    std::map<int, Entry> sparse;
    // Disabling keeps the name with its switch off, so a keyword toggled every frame allocates once; hashed, as
    // lists switch keywords many times a frame and nothing reads them in order.
    detail::TextMap<bool> keywords;
    std::pair<const std::string, bool>* lastKeyword = nullptr;
};

Store& TheStore() {
    static Store store;
    return store;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "ShaderGlobals", [] { TheStore() = {}; });

// The entry of `id`, made when missing.
Entry& EntryOf(int id) {
    auto& store = TheStore();
    if (id < 0 || id >= Store::kDenseIds)
        return store.sparse[id];
    const auto index = static_cast<std::size_t>(id);
    if (index >= store.values.size())
        store.values.resize(index + 1);
    return store.values[index];
}

// The entry of `id` once written, or null.
const Entry* WrittenEntry(int id) {
    const auto& store = TheStore();
    if (id < 0 || id >= Store::kDenseIds) {
        const auto it = store.sparse.find(id);
        return it == store.sparse.end() ? nullptr : &it->second;
    }
    const auto index = static_cast<std::size_t>(id);
    return index < store.values.size() && store.values[index].writes > 0 ? &store.values[index] : nullptr;
}

// Assigned in place when the entry already holds a value of the type (no variant rebuilt each frame).
template <class T> void Write(int id, T&& value) {
    auto& entry = EntryOf(id);
    if (auto* held = std::get_if<std::decay_t<T>>(&entry.value))
        *held = std::forward<T>(value);
    else
        entry.value = std::forward<T>(value);
    ++entry.writes;
}

template <class T> void WriteArray(int id, const std::vector<T>& values) {
    auto& entry = EntryOf(id);
    if (auto* held = std::get_if<std::vector<T>>(&entry.value))
        held->assign(values.begin(), values.end());
    else
        entry.value = values;
    ++entry.writes;
}

template <class T> std::optional<T> Read(int id) {
    const Entry* entry = WrittenEntry(id);
    if (!entry)
        return std::nullopt;
    if (const T* v = std::get_if<T>(&entry->value))
        return *v;
    return std::nullopt;
}

} // namespace

void ShaderGlobals::SetFloat(int id, float value) {
    Write(id, value);
}
void ShaderGlobals::SetInt(int id, int value) {
    Write(id, value);
}
void ShaderGlobals::SetVector(int id, Vector4 value) {
    Write(id, value);
}
void ShaderGlobals::SetColor(int id, Color value) {
    Write(id, value);
}
void ShaderGlobals::SetMatrix(int id, const Matrix4x4& value) {
    Write(id, value);
}
void ShaderGlobals::SetTexture(int id, std::shared_ptr<Texture2D> texture) {
    Write(id, std::move(texture));
}

void ShaderGlobals::SetFloatArray(int id, const std::vector<float>& values) {
    WriteArray(id, values);
}
void ShaderGlobals::SetMatrixArray(int id, const std::vector<Matrix4x4>& values) {
    WriteArray(id, values);
}
void ShaderGlobals::SetVectorArray(int id, const std::vector<Vector4>& values) {
    WriteArray(id, values);
}
std::optional<std::vector<Vector4>> ShaderGlobals::GetVectorArray(int id) {
    return Read<std::vector<Vector4>>(id);
}
std::optional<std::vector<float>> ShaderGlobals::GetFloatArray(int id) {
    return Read<std::vector<float>>(id);
}
std::optional<std::vector<Matrix4x4>> ShaderGlobals::GetMatrixArray(int id) {
    return Read<std::vector<Matrix4x4>>(id);
}

std::optional<float> ShaderGlobals::GetFloat(int id) {
    return Read<float>(id);
}
std::optional<int> ShaderGlobals::GetInt(int id) {
    return Read<int>(id);
}
std::optional<Vector4> ShaderGlobals::GetVector(int id) {
    return Read<Vector4>(id);
}
std::optional<Color> ShaderGlobals::GetColor(int id) {
    return Read<Color>(id);
}
std::optional<Matrix4x4> ShaderGlobals::GetMatrix(int id) {
    return Read<Matrix4x4>(id);
}
std::shared_ptr<Texture2D> ShaderGlobals::GetTexture(int id) {
    return Read<std::shared_ptr<Texture2D>>(id).value_or(nullptr);
}

int ShaderGlobals::WriteCount(int id) {
    const Entry* entry = WrittenEntry(id);
    return entry ? entry->writes : 0;
}

namespace {
// The switch of `keyword`, or null when it was never enabled. A list switches one keyword on and then off again, so
// the last one found is tried first (its node stays put while the map grows).
bool* KeywordSwitch(std::string_view keyword) {
    auto& store = TheStore();
    if (store.lastKeyword && store.lastKeyword->first == keyword)
        return &store.lastKeyword->second;
    const auto it = store.keywords.find(keyword);
    if (it == store.keywords.end())
        return nullptr;
    store.lastKeyword = &*it;
    return &it->second;
}
} // namespace

void ShaderGlobals::EnableKeyword(std::string_view keyword) {
    if (bool* on = KeywordSwitch(keyword))
        *on = true;
    else
        TheStore().keywords.emplace(keyword, true);
}
void ShaderGlobals::DisableKeyword(std::string_view keyword) {
    if (bool* on = KeywordSwitch(keyword))
        *on = false;
}
bool ShaderGlobals::IsKeywordEnabled(std::string_view keyword) {
    const bool* on = KeywordSwitch(keyword);
    return on && *on;
}

} // namespace Platform
