/*
 * Holds the preferences in one static Store, filled from disk by EnsureLoaded on first use and
 * guarded by a single mutex. Getters go through WithTyped and setters through SetValue, which
 * marks the store changed. Save() serializes the map and replaces the file; the quit hook calls
 * SaveIfChanged(), which skips a store without changes. Parse takes a file whole or not at all, so
 * a damaged file does not yield part of its entries.
 */
#include "platform/storage/PlayerPrefs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/detail/TextMap.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Platform {

// File layout, little-endian:
//   "VXPF" | u32 version (1) | u32 count | count x entry | u64 FNV-1a of everything before it
//   entry: u8 type (1 int, 2 float, 3 string) | u32 key length | key | value
//   value: int -> i32; float -> u32 bit pattern; string -> u32 length | bytes
namespace {

constexpr char kMagic[4] = {'V', 'X', 'P', 'F'};
constexpr std::uint32_t kVersion = 1;
enum : std::uint8_t { kTypeInt = 1, kTypeFloat = 2, kTypeString = 3 };

using Value = std::variant<std::int32_t, float, std::string>;
// Hashed and looked up by a view of the key: reads are the hot path (a Get builds no key string); Serialize writes
// the entries in key order, so the file stays deterministic.
using Values = detail::TextMap<Value>;

// An empty path after loading means no folder was configured: the values then live in memory and
// Save() raises.
struct Store {
    std::mutex mutex;
    bool loaded = false;  // under mutex
    std::string path;     // under mutex; fixed at load
    Values values;        // under mutex
    bool changed = false; // under mutex; a value set or deleted since the load or the last save
};

Store& GetStore() {
    static Store store;
    return store;
}

// Forgets what was loaded; the next use loads the store from disk again.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "PlayerPrefs", [] { PlayerPrefs::ResetForTests(); });

// The engine writes the store when the application quits; nothing else saves it on its own.
[[maybe_unused]] const bool kQuitSaveRegistered =
    Engine::AddQuitSave("PlayerPrefs", [] { PlayerPrefs::SaveIfChanged(); });

// The xor comes before the multiplication, which makes this FNV-1a and not FNV-1; swapping them
// would make existing files fail their checksum.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Lowest byte first, whatever the machine's byte order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, const std::string& s) {
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A bounded cursor over `data`. pos does not pass end, so end - pos cannot wrap, and a length read
// from the file is compared with what is left before it is used. A failed read may leave pos
// moved, so callers give up on the first false.
struct Reader {
    const std::vector<std::uint8_t>& data;
    std::size_t pos = 0;
    std::size_t end;

    bool U8(std::uint8_t& v) {
        if (end - pos < 1)
            return false;
        v = data[pos++];
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (end - pos < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(data[pos++]) << (8 * i);
        return true;
    }
    bool Bytes(std::string& s) {
        std::uint32_t n = 0;
        if (!U32(n) || end - pos < n)
            return false;
        s.assign(reinterpret_cast<const char*>(data.data() + pos), n);
        pos += n;
        return true;
    }
};

std::vector<std::uint8_t> Serialize(const Values& values) {
    std::vector<const Values::value_type*> entries;
    entries.reserve(values.size());
    for (const auto& entry : values)
        entries.push_back(&entry);
    // The map has no fixed order; sorting pointers gives the same bytes for the same values
    // without copying the entries.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto* entry : entries) {
        const auto& [key, value] = *entry;
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            out.push_back(kTypeInt);
            PutBytes(out, key);
            PutU32(out, static_cast<std::uint32_t>(*i));
        } else if (auto* f = std::get_if<float>(&value)) {
            out.push_back(kTypeFloat);
            PutBytes(out, key);
            // The bit pattern brings back the exact float, negative zero and infinities included.
            PutU32(out, std::bit_cast<std::uint32_t>(*f));
        } else {
            out.push_back(kTypeString);
            PutBytes(out, key);
            PutBytes(out, std::get<std::string>(value));
        }
    }
    // The sum covers everything written so far, magic and count included, and is written low half
    // first, as Parse reads it.
    std::uint64_t sum = Fnv1a(out.data(), out.size());
    PutU32(out, static_cast<std::uint32_t>(sum));
    PutU32(out, static_cast<std::uint32_t>(sum >> 32));
    return out;
}

std::optional<Values> Parse(const std::vector<std::uint8_t>& data) {
    // The smallest valid file is 20 bytes: magic, version, count and checksum with no entries. The
    // size is tested first, so memcmp and the size - 8 below stay in range.
    if (data.size() < 4 + 4 + 4 + 8 || std::memcmp(data.data(), kMagic, 4) != 0)
        return std::nullopt;
    Reader tail{data, data.size() - 8, data.size()};
    std::uint32_t lo = 0, hi = 0;
    tail.U32(lo);
    tail.U32(hi);
    if ((static_cast<std::uint64_t>(hi) << 32 | lo) != Fnv1a(data.data(), data.size() - 8))
        return std::nullopt;
    // Starts behind the magic and ends before the checksum, so no entry can run into the checksum
    // bytes.
    Reader r{data, 4, data.size() - 8};
    std::uint32_t version = 0, count = 0;
    if (!r.U32(version) || version != kVersion || !r.U32(count))
        return std::nullopt;
    Values values;
    values.reserve(count < 65536 ? count : 65536); // a count beyond the file's length fails below, not here
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        std::string key;
        if (!r.U8(type) || !r.Bytes(key))
            return std::nullopt;
        std::uint32_t bits = 0;
        std::string text;
        switch (type) {
        case kTypeInt:
            if (!r.U32(bits))
                return std::nullopt;
            // A key that occurs twice in the file keeps its last value.
            values[key] = static_cast<std::int32_t>(bits);
            break;
        case kTypeFloat:
            if (!r.U32(bits))
                return std::nullopt;
            values[key] = std::bit_cast<float>(bits);
            break;
        case kTypeString:
            if (!r.Bytes(text))
                return std::nullopt;
            values[key] = std::move(text);
            break;
        default:
            return std::nullopt;
        }
    }
    // Bytes left over after the last entry mean the count does not match the content.
    if (r.pos != r.end)
        return std::nullopt;
    return values;
}

// Empty when no folder is configured. A missing slash is added: "/data" gives
// "/data/playerprefs.vxp", and so does "/data/".
std::string CurrentStorePath() {
    const std::string& folder = Application::PersistentDataPath();
    if (folder.empty())
        return {};
    return (folder.back() == '/' ? folder : folder + "/") + PlayerPrefs::kFileName;
}

// Call with the store's mutex held.
void EnsureLoaded(Store& s) {
    if (s.loaded)
        return;
    // Set before the read, so an unreadable file is logged once and not again on every call.
    s.loaded = true;
    s.values.clear();
    s.changed = false;
    s.path = CurrentStorePath();
    if (s.path.empty() || !FileSystem::Exists(s.path))
        return;
    std::optional<Values> parsed;
    try {
        parsed = Parse(FileSystem::ReadAllBytes(s.path));
    } catch (const std::exception&) {
        // unreadable is treated like corrupt: logged below, store starts empty
    }
    if (parsed)
        s.values = std::move(*parsed);
    else
        Log::Error(std::string(PlayerPrefs::kUnreadableStoreMessage) + s.path);
}

// Hands the value of `key` to `use` when it is one of type T, under the store's lock; false otherwise.
template <class T, class Use> bool WithTyped(std::string_view key, Use&& use) {
    // `use` runs with the non-recursive mutex held, so it must not call back into PlayerPrefs.
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(key);
    if (it == s.values.end())
        return false;
    auto* v = std::get_if<T>(&it->second);
    if (!v)
        return false;
    use(*v);
    return true;
}

template <class T> T GetTyped(std::string_view key, T defaultValue) {
    // The by-value default is overwritten on a hit and returned untouched when the key is missing
    // or holds another type.
    WithTyped<T>(key, [&](const T& v) { defaultValue = v; });
    return defaultValue;
}

void SetValue(const std::string& key, Value value) {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values[key] = std::move(value);
    s.changed = true;
}

} // namespace

void PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    SetValue(key, value);
}
std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    return GetTyped<std::int32_t>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    SetValue(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return GetTyped<float>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    SetValue(key, value);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value;
    // The default is copied only on a miss.
    if (!TryGetString(key, value))
        value = defaultValue;
    return value;
}
bool PlayerPrefs::TryGetString(std::string_view key, std::string& value) {
    return WithTyped<std::string>(key, [&](const std::string& v) { value.assign(v); });
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.values.find(std::string_view(key)) != s.values.end();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    // erase stands first because || would skip it when `changed` is already true.
    s.changed = s.values.erase(key) != 0 || s.changed;
}

void PlayerPrefs::DeleteAll() {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.changed = !s.values.empty() || s.changed;
    s.values.clear();
}

void PlayerPrefs::Save() {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (s.path.empty())
        throw IOException("PlayerPrefs: no writable folder is configured");
    auto slash = s.path.find_last_of('/');
    // A file directly under the root has no folder to create, hence slash > 0.
    if (slash != std::string::npos && slash > 0)
        FileSystem::CreateDirectory(s.path.substr(0, slash));
    FileSystem::ReplaceAtomically(s.path, Serialize(s.values));
    // Reached only when the replacement succeeded; after an exception the store still counts as
    // changed.
    s.changed = false;
}

void PlayerPrefs::SaveIfChanged() {
    {
        auto& s = GetStore();
        std::lock_guard lock(s.mutex);
        // The lock is released before Save(), which takes the same mutex itself. A store that was
        // not loaded is not read from disk just to be saved.
        if (!s.loaded || !s.changed)
            return;
    }
    Save();
}

std::string PlayerPrefs::StorePath() {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    return s.loaded ? s.path : CurrentStorePath();
}

void PlayerPrefs::ResetForTests() {
    auto& s = GetStore();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values.clear();
    s.changed = false;
    // The path goes too, so the next load follows a changed PersistentDataPath.
    s.path.clear();
}

} // namespace Platform
