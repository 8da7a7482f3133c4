// artcode-debug/shader-debug/ShaderDebug.h
//
// ShaderDebug — the shader debug tool's static core: the debug-id file (one id and one menu path a line), the
// lookups by path and by output name, and the global shader state through which the choice reaches every shader:
// the keyword "DEBUG", "_DebugId", "_DebugViewMode", "_DebugViewRGBAMask", "_DebugViewMin"/"_DebugViewMax", the
// 13 card colours "_PseudoColorTable" and "_DebugSystemInited".
// Id lines: backslashes become "/", then a line must read: optional blanks, a decimal id that fits 32 bits, at
// least one blank, and the menu path, which is the rest of the line as it stands (trailing blanks and a trailing
// carriage return kept); other lines are skipped. A repeated id refuses the whole file (kDuplicateKey). The file is
// read as lines (line feed, carriage return plus line feed, or a lone carriage return ends one); an id asset's text
// is split at line feeds only. Output names (the last path segment) shared by several paths map to 0 (ambiguous).
// ShaderDebugEnv — the file locations, relative to the application's data folder (Application::DataPath).
// RenderUtils::Hex2Color — a 3-digit colour code, one hex digit per channel.
// Errors are ShaderDebugError with the fixed texts below.
// Threads: main thread only. The process reset forgets the ids, the assets and the cached labels.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {
class TextAsset;
}

namespace ArtCode::TATools {

class ShaderDebugError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ShaderDebugEnv {
    static inline const std::string InfoPathArt =
        "Packages/com.vexa.elvora-framework.renderer/Tools/AutoGen/AutoGen.info";
    static inline const std::string InfoPathResource =
        "../../tev_resource/resource/platform_common/shader_debug/TevDebug.AutoGen.info";
    static inline const std::string ConsoleMenuPath = "../../tev_resource/resource/develop/client/data/gm_shader.json";
    static inline const std::string InfoPathDrawer =
        "Packages/com.vexa.elvora-framework.renderer/Tools/AutoGen/AutoGen.info";
    static inline const std::string FavoriteInfo =
        "Packages/com.vexa.elvora-framework.renderer/Tools/AutoGen/DebugFavorite.info";
    // A location under the data folder.
    static std::string UnderDataRoot(const std::string& relative);
};

struct RenderUtils {
    static constexpr const char* kHexDigits = "hex must be 3 digits";
    // Throws std::invalid_argument(kHexDigits) unless `hex` has exactly three characters.
    static Platform::Color Hex2Color(std::string_view hex);
};

// An open-addressing index of a list's positions by a key the list's items give: at most half full, linear
// probing, no removal, no allocation per item. A cell keeps the position and the top half of its key's hash, so a
// probe reads an item (keyOf) only when the hashes agree. keyOf(position) gives a stored item's key, hashOf(position)
// its hash (to grow). Find gives the position or -1; Add keeps the first position of a key (false for a key present)
// and gives the position found or added through `at`.
class PositionIndex {
public:
    void Reserve(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2)
            size *= 2;
        if (size > m_cells.size())
            Rebuild(size, nullptr);
    }
    // Brings a hash's first cell into the cache ahead of an Add.
    void Prefetch(std::uint64_t hash) const {
        if (!m_cells.empty())
            __builtin_prefetch(&m_cells[hash & (m_cells.size() - 1)], 1);
    }
    template <class Key, class KeyOf> std::ptrdiff_t Find(const Key& key, std::uint64_t hash, KeyOf&& keyOf) const {
        if (m_cells.empty())
            return -1;
        const std::size_t mask = m_cells.size() - 1;
        const std::uint64_t tag = Tag(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t cell = m_cells[i];
            if (cell == 0)
                return -1;
            if ((cell & kTagBits) == tag && keyOf(PositionOf(cell)) == key)
                return static_cast<std::ptrdiff_t>(PositionOf(cell));
        }
    }
    template <class Key, class KeyOf, class HashOf>
    bool Add(const Key& key, std::uint64_t hash, std::size_t position, KeyOf&& keyOf, HashOf&& hashOf,
             std::size_t* at = nullptr) {
        if ((m_count + 1) * 2 > m_cells.size())
            Rebuild(std::max<std::size_t>(16, m_cells.size() * 2), [&](std::size_t p) { return hashOf(p); });
        const std::size_t mask = m_cells.size() - 1;
        const std::uint64_t tag = Tag(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            std::uint64_t& cell = m_cells[i];
            if (cell == 0) {
                cell = tag | (position + 1);
                ++m_count;
                if (at)
                    *at = position;
                return true;
            }
            if ((cell & kTagBits) == tag && keyOf(PositionOf(cell)) == key) {
                if (at)
                    *at = PositionOf(cell);
                return false;
            }
        }
    }

private:
    static constexpr std::uint64_t kTagBits = 0xFFFFFFFF00000000ull;
    static std::uint64_t Tag(std::uint64_t hash) { return hash & kTagBits; }
    static std::size_t PositionOf(std::uint64_t cell) { return static_cast<std::size_t>(cell & 0xFFFFFFFFu) - 1; }

    void Rebuild(std::size_t size, const std::function<std::uint64_t(std::size_t)>& hashOf) {
        std::vector<std::uint64_t> old(size, 0);
        old.swap(m_cells);
        const std::size_t mask = size - 1;
        for (const std::uint64_t cell : old)
            if (cell != 0)
                for (std::size_t i = hashOf(PositionOf(cell)) & mask;; i = (i + 1) & mask)
                    if (m_cells[i] == 0) {
                        m_cells[i] = cell;
                        break;
                    }
    }

    std::vector<std::uint64_t> m_cells;
    std::size_t m_count = 0;
};

// The loaded ids in file order, with the index by id. The paths view `text` (the id file's text, backslashes
// already turned into "/"), so the ids are shared, never copied: everything built from them holds them.
struct ShaderDebugIds {
    ShaderDebugIds() = default;
    ShaderDebugIds(const ShaderDebugIds&) = delete;
    ShaderDebugIds& operator=(const ShaderDebugIds&) = delete;

    std::string text;
    std::vector<std::pair<std::int32_t, std::string_view>> entries;
    // Entry positions by id, by path (a path named twice finds its last entry) and by output name.
    PositionIndex byId, byPath, byName;
    // In place of byId when the ids are dense: position + 1 (0 for none) by id - idBase.
    std::int32_t idBase = 0;
    std::vector<std::uint32_t> byDenseId;
    std::vector<std::uint32_t> lastOfPath; // for a path's first entry, the position of its last one
    std::vector<std::int32_t> idOfName;    // for a name's first entry, its id, or 0 when several paths share it

    static std::uint64_t HashOf(std::int32_t id) {
        const std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    }
    // Eight bytes a step with a multiply between (the paths are short), then the bits mixed down. The tail is read
    // with fixed-size loads (overlapping the bytes before it), so no byte-wise copy stalls the next load.
    static std::uint64_t HashOf(std::string_view path) {
        constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
        const char* p = path.data();
        const std::size_t n = path.size();
        const auto load8 = [](const char* at) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            return word;
        };
        const auto load4 = [](const char* at) {
            std::uint32_t word;
            std::memcpy(&word, at, 4);
            return static_cast<std::uint64_t>(word);
        };
        std::uint64_t h = n * k;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            h = (h ^ load8(p + i)) * k;
            h ^= h >> 29;
        }
        if (i < n) {
            std::uint64_t tail;
            if (n >= 8)
                tail = load8(p + n - 8);
            else if (n >= 4)
                tail = load4(p) | load4(p + n - 4) << 32;
            else
                tail = static_cast<std::uint8_t>(p[0]) |
                       static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n / 2])) << 8 |
                       static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n - 1])) << 16;
            h = (h ^ tail) * k;
        }
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }
    // A path's parent (before its last "/", empty without one) and its last segment, from one search.
    static std::pair<std::string_view, std::string_view> ParentAndName(std::string_view path) {
        const auto slash = path.rfind('/');
        return slash == std::string_view::npos ? std::pair(std::string_view(), path)
                                               : std::pair(path.substr(0, slash), path.substr(slash + 1));
    }
    static std::string_view NameOf(std::string_view path) { return ParentAndName(path).second; }
    static std::string_view ParentOf(std::string_view path) { return ParentAndName(path).first; }
    const std::string_view* PathOf(std::int32_t id) const {
        const auto i = IndexOf(id);
        return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)].second;
    }
    // The entry position of an id or a path, or -1.
    std::ptrdiff_t IndexOf(std::int32_t id) const {
        if (!byDenseId.empty()) {
            const auto at = static_cast<std::int64_t>(id) - idBase;
            return at < 0 || at >= static_cast<std::int64_t>(byDenseId.size())
                       ? -1
                       : static_cast<std::ptrdiff_t>(byDenseId[static_cast<std::size_t>(at)]) - 1;
        }
        return byId.Find(id, HashOf(id), [this](std::size_t p) { return entries[p].first; });
    }
    std::ptrdiff_t IndexOf(std::string_view path) const {
        const auto first = byPath.Find(path, HashOf(path), [this](std::size_t p) { return entries[p].second; });
        return first < 0 ? -1 : static_cast<std::ptrdiff_t>(lastOfPath[static_cast<std::size_t>(first)]);
    }
    // The id of an output name (0 for a shared one), or none.
    std::optional<std::int32_t> IdOfName(std::string_view name) const {
        const auto first = byName.Find(name, HashOf(name), [this](std::size_t p) { return NameOf(entries[p].second); });
        return first < 0 ? std::nullopt : std::optional<std::int32_t>(idOfName[static_cast<std::size_t>(first)]);
    }
};

class ShaderDebug {
public:
    enum class ViewMode : int { Normal = 0, PseudoColor = 1 };
    enum RGBAMask : int { R = 1, G = 2, B = 4, A = 8, RGBA = 15 };

    static constexpr const char* kKeyword = "DEBUG";
    static constexpr int kPseudoColorCount = 13;
    static inline const std::vector<std::string> ViewModeNames = {"普通", "伪色卡"};
    static const std::vector<Platform::Color>& PseudoColorTable();

    // "文件'<path>'不存在"
    static std::string FileMissing(const std::string& path) { return "文件'" + path + "'不存在"; }
    static std::string NotLoaded() { return "配置文件 " + ShaderDebugEnv::InfoPathDrawer + " 不存在或者没有加载"; }
    static std::string Ambiguous(const std::string& text) {
        return "配置文件 " + ShaderDebugEnv::InfoPathDrawer + " 中存在多个名字为 " + text + " 的路径，请改用完整路径";
    }
    static std::string NotFound(const std::string& text) {
        return "配置文件 " + ShaderDebugEnv::InfoPathDrawer + " 中找不到名字或者路径为 " + text + " 的id";
    }
    static std::string DuplicateKey(std::int32_t id) {
        return "An item with the same key has already been added. Key: " + std::to_string(id);
    }

    static inline std::function<void()> onShaderDebugEnabledChanged;
    static inline std::shared_ptr<Platform::TextAsset> autoGenAsset;
    static inline std::shared_ptr<Platform::TextAsset> debugFavoriteAsset;

    static void InitIfNeed();
    static bool IsInited();
    static void SetInited();
    static void InitShaderParams();
    static void Enable(bool enable);
    static bool IsEnabled();
    static void ShowId(int newId);
    static void ShowId(const std::string& pathOrName);
    static int GetId();
    static void SetViewMode(ViewMode mode);
    static ViewMode GetViewMode();
    static void SetRGBAMask(int mask);
    static int GetRGBAMask();
    static void SetViewRange(float min, float max);
    static void GetViewRange(float& min, float& max);
    static const std::vector<std::string>& GetPseudoColorLabels();

    // From autoGenAsset when set, else from the file InfoPathDrawer under the data folder.
    static void LoadIdFile();
    static void LoadIdFileByAsset(const Platform::TextAsset& asset);
    static void LoadIdFile(const std::string& file);
    // The ids of an id text: split as a file's lines (fileLines) or at line feeds; throws
    // ShaderDebugError(DuplicateKey) for a repeated id.
    static std::shared_ptr<const ShaderDebugIds> ParseIds(std::string text, bool fileLines);
    // The lines of a file's text as the engine reads them, as views into `text`.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // Calls `line` with each line of `text`, split as SplitLines (fileLines) or SplitAtLineFeeds does.
    template <class Line> static void ForEachLine(std::string_view text, bool fileLines, Line&& line);
    // One id line (backslashes already replaced), the path a view into `line`; none when it does not read as one.
    static std::optional<std::pair<std::int32_t, std::string_view>> ParseIdLine(std::string_view line);
    // Null when nothing is loaded.
    static const ShaderDebugIds* GetIdToPath() { return GetIds().get(); }
    static const std::shared_ptr<const ShaderDebugIds>& GetIds();
    static void UnloadIdFile();

    static std::string GetMenuName(std::string_view menuPath);
    static std::string GetParentMenu(std::string_view menuPath);

    // The lines of a file as the engine reads them (see the contract), and a text split at line feeds.
    static std::vector<std::string> ReadLines(const std::string& path);
    static std::vector<std::string_view> SplitAtLineFeeds(std::string_view text);

private:
    static void SetIds(std::shared_ptr<const ShaderDebugIds> ids);
};

template <class Line> void ShaderDebug::ForEachLine(std::string_view text, bool fileLines, Line&& line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto find = [end](const char* from, char c) {
        return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
    };
    const char* lf = find(p, '\n');
    while (true) {
        if (lf && lf < p) // passed by a carriage return's line end
            lf = find(p, '\n');
        const char* stop = lf ? lf : end;
        if (fileLines) {
            // A carriage return ends a line too, with the line feed right after it or alone.
            if (const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) {
                line(std::string_view(p, static_cast<std::size_t>(cr - p)));
                p = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
                if (p == end)
                    return;
                continue;
            }
            if (!lf) {
                if (p < end) // no empty last line after the final line end
                    line(std::string_view(p, static_cast<std::size_t>(end - p)));
                return;
            }
        }
        line(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (!lf)
            return;
        p = lf + 1;
        if (fileLines && p == end)
            return;
        lf = find(p, '\n');
    }
}

} // namespace ArtCode::TATools
