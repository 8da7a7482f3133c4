/*
 * Keeps the shader debug view's settings in global shader properties and finds the id that belongs
 * to a path or name. The text of an id list goes through ParseIds, which reads each line with
 * ParseIdLine and builds the lookup indexes, and SetIds then puts the finished result into the
 * process-wide State. InitIfNeed does this load and sends the colour table and view range; ShowId
 * by text needs ids loaded first. The pseudo colour labels are cached in State and dropped when
 * SetViewRange runs.
 */
#include "artcode-debug/shader-debug/ShaderDebug.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace ArtCode::TATools {
namespace {

using Platform::ShaderGlobals;

struct State {
    // Shared and const: a holder such as a menu keeps its ids, and the text they view, when a
    // later load puts another object here.
    std::shared_ptr<const ShaderDebugIds> ids;
    std::optional<std::vector<std::string>> pseudoColorLabels;
    bool inited = false;
};

State& S() {
    static State state;
    return state;
}

// Registers the reset as a side effect of initialising this constant. The reset leaves the shader
// global alone, but the cleared inited flag is enough to make IsInited false, so the next
// InitIfNeed loads again.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "ShaderDebug", [] {
        S() = State{};
        ShaderDebug::autoGenAsset = nullptr;
        ShaderDebug::debugFavoriteAsset = nullptr;
        ShaderDebug::onShaderDebugEnabledChanged = nullptr;
    });

int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

// The blanks of the pattern's \s.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number's shortest text ("1", "0.1", "100000").
std::string NumberText(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// "0.###": at most three decimals, trailing zeros dropped.
std::string ThreeDecimals(float v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    std::string s = text;
    // The point stops this loop, so 10.000 becomes "10." and then 10, while 0.500 becomes 0.5.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A small negative such as -0.0001 prints as -0.000 and would be left as -0.
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace

std::string ShaderDebugEnv::UnderDataRoot(const std::string& relative) {
    const auto& root = Platform::Application::DataPath();
    return root.empty() ? relative : root + "/" + relative;
}

Platform::Color RenderUtils::Hex2Color(std::string_view hex) {
    if (hex.size() != 3)
        throw std::invalid_argument(kHexDigits);
    auto digit = [](char c) -> float {
        int v = 0;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            throw std::invalid_argument("hex digit expected");
        // One hex digit spans the whole channel: f gives 1 and 3 gives 0.2.
        return static_cast<float>(v) / 15.0f;
    };
    return {digit(hex[0]), digit(hex[1]), digit(hex[2]), 1};
}

const std::vector<Platform::Color>& ShaderDebug::PseudoColorTable() {
    static const std::vector<Platform::Color> table = [] {
        std::vector<Platform::Color> colours;
        for (const char* hex :
             {"000", "222", "227", "33a", "79a", "6ab", "0f6", "8f3", "fe3", "f90", "f00", "f5e", "fff"})
            colours.push_back(RenderUtils::Hex2Color(hex));
        return colours;
    }();
    return table;
}

void ShaderDebug::InitIfNeed() {
    if (IsInited())
        return;
    // The flags are set last, so a load that throws leaves the system uninitialised and the next
    // call tries again.
    LoadIdFile();
    InitShaderParams();
    SetInited();
}

bool ShaderDebug::IsInited() {
    return ShaderGlobals::GetInt(Id("_DebugSystemInited")).value_or(0) != 0 && S().inited;
}

void ShaderDebug::SetInited() {
    ShaderGlobals::SetInt(Id("_DebugSystemInited"), 1);
    S().inited = true;
}

void ShaderDebug::InitShaderParams() {
    std::vector<Platform::Vector4> colours;
    for (const auto& c : PseudoColorTable())
        colours.push_back({c.r, c.g, c.b, c.a});
    ShaderGlobals::SetVectorArray(Id("_PseudoColorTable"), colours);
    SetViewRange(0, 1);
}

void ShaderDebug::Enable(bool enable) {
    // Sends the parameters without loading ids or setting the flags, so a later InitIfNeed still
    // does its full work; until then each Enable call, off as well as on, puts the view range back
    // to 0 to 1.
    if (!IsInited())
        InitShaderParams();
    if (enable)
        ShaderGlobals::EnableKeyword(kKeyword);
    else
        ShaderGlobals::DisableKeyword(kKeyword);
    if (onShaderDebugEnabledChanged)
        onShaderDebugEnabledChanged();
}

bool ShaderDebug::IsEnabled() {
    return ShaderGlobals::IsKeywordEnabled(kKeyword);
}

void ShaderDebug::ShowId(int newId) {
    // The id travels as a float, which holds whole numbers exactly up to 16,777,216; GetId rounds
    // it back.
    ShaderGlobals::SetFloat(Id("_DebugId"), static_cast<float>(newId));
}

void ShaderDebug::ShowId(const std::string& pathOrName) {
    auto& s = S();
    if (!s.ids)
        throw ShaderDebugError(NotLoaded());
    if (const auto index = s.ids->IndexOf(std::string_view(pathOrName)); index >= 0) {
        ShowId(s.ids->entries[static_cast<std::size_t>(index)].first);
        return;
    }
    if (const auto id = s.ids->IdOfName(pathOrName)) {
        // ParseIds stores 0 for a name that different ids share, so none of them is picked
        // silently.
        if (*id == 0)
            throw ShaderDebugError(Ambiguous(pathOrName));
        ShowId(*id);
        return;
    }
    throw ShaderDebugError(NotFound(pathOrName));
}

int ShaderDebug::GetId() {
    return static_cast<int>(std::nearbyint(ShaderGlobals::GetFloat(Id("_DebugId")).value_or(0)));
}

void ShaderDebug::SetViewMode(ViewMode mode) {
    ShaderGlobals::SetInt(Id("_DebugViewMode"), static_cast<int>(mode));
}

ShaderDebug::ViewMode ShaderDebug::GetViewMode() {
    return static_cast<ViewMode>(ShaderGlobals::GetInt(Id("_DebugViewMode")).value_or(0));
}

void ShaderDebug::SetRGBAMask(int mask) {
    ShaderGlobals::SetInt(Id("_DebugViewRGBAMask"), mask);
}

int ShaderDebug::GetRGBAMask() {
    return ShaderGlobals::GetInt(Id("_DebugViewRGBAMask")).value_or(0);
}

void ShaderDebug::SetViewRange(float min, float max) {
    ShaderGlobals::SetFloat(Id("_DebugViewMin"), min);
    ShaderGlobals::SetFloat(Id("_DebugViewMax"), max);
    // The labels are made from the range, so a change that bypasses this method would leave the
    // old ones in the cache.
    S().pseudoColorLabels.reset();
}

void ShaderDebug::GetViewRange(float& min, float& max) {
    min = ShaderGlobals::GetFloat(Id("_DebugViewMin")).value_or(0);
    max = ShaderGlobals::GetFloat(Id("_DebugViewMax")).value_or(1);
}

const std::vector<std::string>& ShaderDebug::GetPseudoColorLabels() {
    // The returned reference points into this cache and ends with the next SetViewRange or reset.
    auto& cached = S().pseudoColorLabels;
    if (cached)
        return *cached;
    float min = 0, max = 1;
    GetViewRange(min, max);
    // Ten steps span the range. With 13 labels and a range of 0 to 1 they read "<0", "=0", 0.1 to
    // 1 in tenths, and ">1"; the last two share the value min plus ten steps.
    const float step = (max - min) / 10;
    const int n = kPseudoColorCount;
    std::vector<std::string> labels(static_cast<std::size_t>(n));
    labels[0] = "<" + NumberText(min);
    labels[1] = "=" + NumberText(min);
    for (int i = 2; i <= n - 2; ++i)
        labels[static_cast<std::size_t>(i)] = ThreeDecimals(min + step * static_cast<float>(i - 1));
    labels[static_cast<std::size_t>(n - 1)] = ">" + NumberText(min + step * static_cast<float>(n - 3));
    cached = std::move(labels);
    return *cached;
}

// Reads blanks, digits, blanks and then the path, so "12 A/B" gives 12 and "A/B", while "12A" and
// "-5 A" give nothing. The path is a view into the line and keeps its trailing blanks.
std::optional<std::pair<std::int32_t, std::string_view>> ShaderDebug::ParseIdLine(std::string_view line) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    const std::size_t digits = i;
    while (i < n && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == digits)
        return std::nullopt;
    const std::size_t blanks = i;
    while (i < n && IsBlank(line[i]))
        ++i;
    if (i == blanks)
        return std::nullopt;
    std::size_t pathStart = i;
    if (i == n) {
        // Only blanks after the id: the greedy blank run gives its last blank back to the path.
        if (i - blanks < 2)
            return std::nullopt;
        pathStart = n - 1;
    }
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(line.data() + digits, line.data() + blanks, id);
    // Digits beyond the int range, such as 2147483648, fail here, and ParseIds skips the line like
    // any other that does not fit.
    if (error != std::errc() || end != line.data() + blanks)
        return std::nullopt;
    return std::make_pair(id, line.substr(pathStart));
}

std::shared_ptr<const ShaderDebugIds> ShaderDebug::ParseIds(std::string text, bool fileLines) {
    auto ids = std::make_shared<ShaderDebugIds>();
    // The text must reach its final home before parsing, because the entries hold views into it.
    ids->text = std::move(text);
    // Every line's backslashes become slashes; line ends are neither.
    for (char* c = ids->text.data();
         (c = static_cast<char*>(
              std::memchr(c, '\\', ids->text.size() - static_cast<std::size_t>(c - ids->text.data()))));)
        *c++ = '/';
    // The lines first, with their keys' hashes; then the indexes, sized once, filled with each cell fetched a few
    // entries ahead (the tables are larger than the caches).
    struct Hashes {
        std::uint64_t path, name;
    };
    std::vector<Hashes> hashes;
    auto& entries = ids->entries;
    const std::size_t guess = ids->text.size() / 32 + 16;
    entries.reserve(guess);
    hashes.reserve(guess);
    ForEachLine(ids->text, fileLines, [&](std::string_view line) {
        const auto entry = ParseIdLine(line);
        if (!entry)
            return;
        entries.push_back(*entry);
        hashes.push_back(
            {ShaderDebugIds::HashOf(entry->second), ShaderDebugIds::HashOf(ShaderDebugIds::NameOf(entry->second))});
    });
    const std::size_t count = entries.size();
    ids->lastOfPath.resize(count);
    ids->idOfName.resize(count);
    // Ids that fill most of their range (the generated files number their lines) index a flat table.
    std::int32_t low = 0, high = -1;
    for (std::size_t p = 0; p < count; ++p) {
        low = p == 0 ? entries[p].first : std::min(low, entries[p].first);
        high = p == 0 ? entries[p].first : std::max(high, entries[p].first);
    }
    // Widened to 64 bits before subtracting, as ids 0 to 2147483647 span 2147483648. With no
    // entries, low 0 and high -1 give a span of 0.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
    // 100 ids from 1 to 100 span 100, within the limit of 216, and use the flat table; the same
    // number spread from 1 to 1000 goes to the hash index.
    const bool dense = count > 0 && span <= 2 * static_cast<std::uint64_t>(count) + 16;
    if (dense) {
        ids->idBase = low;
        ids->byDenseId.assign(static_cast<std::size_t>(span), 0);
    } else {
        ids->byId.Reserve(count);
    }
    ids->byPath.Reserve(count);
    ids->byName.Reserve(count);
    // These lead from a position back to its key or hash for the indexes, so the entries must stay
    // put while the indexes are filled.
    const auto idOf = [&entries](std::size_t p) { return entries[p].first; };
    const auto pathOf = [&entries](std::size_t p) { return entries[p].second; };
    const auto nameOf = [&entries](std::size_t p) { return ShaderDebugIds::NameOf(entries[p].second); };
    const auto idHash = [&entries](std::size_t p) { return ShaderDebugIds::HashOf(entries[p].first); };
    const auto pathHash = [&hashes](std::size_t p) { return hashes[p].path; };
    const auto nameHash = [&hashes](std::size_t p) { return hashes[p].name; };
    constexpr std::size_t kAhead = 16;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kAhead < count) {
            const auto& next = hashes[position + kAhead];
            if (!dense)
                ids->byId.Prefetch(ShaderDebugIds::HashOf(entries[position + kAhead].first));
            ids->byPath.Prefetch(next.path);
            ids->byName.Prefetch(next.name);
        }
        const auto [id, path] = entries[position];
        const auto& hash = hashes[position];
        if (dense) {
            auto& cell = ids->byDenseId[static_cast<std::size_t>(static_cast<std::int64_t>(id) - low)];
            // Cells hold the position plus 1, so 0 means free: with low 5, id 7 at position 3 puts
            // 4 in cell 2.
            if (cell != 0)
                throw ShaderDebugError(DuplicateKey(id));
            cell = static_cast<std::uint32_t>(position + 1);
        } else if (!ids->byId.Add(id, ShaderDebugIds::HashOf(id), position, idOf, idHash)) {
            throw ShaderDebugError(DuplicateKey(id));
        }
        // Each entry starts as its own last; if "A/B" stands at positions 2 and 9, the second
        // changes lastOfPath[2] to 9.
        ids->lastOfPath[position] = static_cast<std::uint32_t>(position);
        std::size_t first = position;
        // A path named twice finds its last entry, as a later line replaces an earlier one's.
        if (!ids->byPath.Add(path, hash.path, position, pathOf, pathHash, &first))
            ids->lastOfPath[first] = static_cast<std::uint32_t>(position);
        // Repeated ids have thrown by now, so a path listed twice with ids 5 and 8 is found as 8
        // by its path, while its name becomes ambiguous and gets 0 in the slot of the name's first
        // entry.
        ids->idOfName[position] = id;
        if (!ids->byName.Add(ShaderDebugIds::NameOf(path), hash.name, position, nameOf, nameHash, &first) &&
            ids->idOfName[first] != id)
            ids->idOfName[first] = 0;
    }
    return ids;
}

void ShaderDebug::SetIds(std::shared_ptr<const ShaderDebugIds> ids) {
    S().ids = std::move(ids);
}

void ShaderDebug::LoadIdFile() {
    if (autoGenAsset) {
        LoadIdFileByAsset(*autoGenAsset);
        return;
    }
    LoadIdFile(ShaderDebugEnv::UnderDataRoot(ShaderDebugEnv::InfoPathDrawer));
}

void ShaderDebug::LoadIdFileByAsset(const Platform::TextAsset& asset) {
    SetIds(ParseIds(asset.text(), false));
}

void ShaderDebug::LoadIdFile(const std::string& file) {
    if (!Platform::FileSystem::Exists(file))
        throw ShaderDebugError(FileMissing(file));
    // Reading and parsing finish before SetIds runs, so a failure in either keeps the ids loaded
    // before.
    SetIds(ParseIds(Platform::FileSystem::ReadAllText(file), true));
}

const std::shared_ptr<const ShaderDebugIds>& ShaderDebug::GetIds() {
    // Null before the first load and after UnloadIdFile; the reference is to the State slot
    // itself, so copy the pointer to keep the ids across a reload.
    return S().ids;
}

void ShaderDebug::UnloadIdFile() {
    auto& s = S();
    // The inited flags stay set, so InitIfNeed will not bring the ids back; that takes a
    // LoadIdFile call.
    s.ids.reset();
}

std::string ShaderDebug::GetMenuName(std::string_view menuPath) {
    return std::string(ShaderDebugIds::NameOf(menuPath));
}

std::string ShaderDebug::GetParentMenu(std::string_view menuPath) {
    return std::string(ShaderDebugIds::ParentOf(menuPath));
}

std::vector<std::string_view> ShaderDebug::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, true, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::vector<std::string> ShaderDebug::ReadLines(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Copies the lines, since the views point into bytes, which ends with this call.
    std::vector<std::string> lines;
    for (const auto line : SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::vector<std::string_view> ShaderDebug::SplitAtLineFeeds(std::string_view text) {
    std::vector<std::string_view> parts;
    ForEachLine(text, false, [&parts](std::string_view part) { parts.push_back(part); });
    return parts;
}

} // namespace ArtCode::TATools
