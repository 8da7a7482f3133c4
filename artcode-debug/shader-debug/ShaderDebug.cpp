#include "artcode-debug/shader-debug/ShaderDebug.h"

#include <charconv>
#include <cmath>
#include <cstdio>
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
    std::shared_ptr<const ShaderDebugIds> ids;
    // Output names (viewing the paths held in ids) to their id, 0 for a name several paths share.
    std::unordered_map<std::string_view, std::int32_t> nameToId;
    std::optional<std::vector<std::string>> pseudoColorLabels;
    bool inited = false;
};

State& S() {
    static State state;
    return state;
}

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
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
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
    if (const auto it = s.nameToId.find(pathOrName); it != s.nameToId.end()) {
        if (it->second == 0)
            throw ShaderDebugError(Ambiguous(pathOrName));
        ShowId(it->second);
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
    S().pseudoColorLabels.reset();
}

void ShaderDebug::GetViewRange(float& min, float& max) {
    min = ShaderGlobals::GetFloat(Id("_DebugViewMin")).value_or(0);
    max = ShaderGlobals::GetFloat(Id("_DebugViewMax")).value_or(1);
}

const std::vector<std::string>& ShaderDebug::GetPseudoColorLabels() {
    auto& cached = S().pseudoColorLabels;
    if (cached)
        return *cached;
    float min = 0, max = 1;
    GetViewRange(min, max);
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
    if (error != std::errc() || end != line.data() + blanks)
        return std::nullopt;
    return std::make_pair(id, line.substr(pathStart));
}

std::shared_ptr<const ShaderDebugIds> ShaderDebug::ParseIds(std::string text, bool fileLines) {
    auto ids = std::make_shared<ShaderDebugIds>();
    ids->text = std::move(text);
    // Every line's backslashes become slashes; line ends are neither.
    for (auto& c : ids->text)
        if (c == '\\')
            c = '/';
    const auto lines = fileLines ? SplitLines(ids->text) : SplitAtLineFeeds(ids->text);
    auto& entries = ids->entries;
    entries.reserve(lines.size());
    ids->byId.Reserve(lines.size());
    ids->byPath.Reserve(lines.size());
    ids->lastOfPath.reserve(lines.size());
    const auto idOf = [&entries](std::size_t p) { return entries[p].first; };
    const auto pathOf = [&entries](std::size_t p) { return entries[p].second; };
    const auto idHash = [&entries](std::size_t p) { return ShaderDebugIds::HashOf(entries[p].first); };
    const auto pathHash = [&entries](std::size_t p) { return ShaderDebugIds::HashOf(entries[p].second); };
    for (const auto line : lines) {
        const auto entry = ParseIdLine(line);
        if (!entry)
            continue;
        const std::size_t position = entries.size();
        entries.push_back(*entry);
        if (!ids->byId.Add(entry->first, ShaderDebugIds::HashOf(entry->first), position, idOf, idHash)) {
            throw ShaderDebugError(DuplicateKey(entry->first));
        }
        ids->lastOfPath.push_back(static_cast<std::uint32_t>(position));
        const auto pathHashValue = ShaderDebugIds::HashOf(entry->second);
        if (!ids->byPath.Add(entry->second, pathHashValue, position, pathOf, pathHash)) {
            // A path named twice finds its last entry, as a later line replaces an earlier one's.
            const auto first = ids->byPath.Find(entry->second, pathHashValue, pathOf);
            ids->lastOfPath[static_cast<std::size_t>(first)] = static_cast<std::uint32_t>(position);
        }
    }
    return ids;
}

void ShaderDebug::SetIds(std::shared_ptr<const ShaderDebugIds> ids) {
    auto& s = S();
    s.nameToId.clear();
    s.ids = std::move(ids);
    s.nameToId.reserve(s.ids->entries.size());
    for (const auto& [id, view] : s.ids->entries) {
        const auto slash = view.rfind('/');
        const auto name = slash == std::string_view::npos ? view : view.substr(slash + 1);
        const auto [it, added] = s.nameToId.emplace(name, id);
        if (!added && it->second != id)
            it->second = 0;
    }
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
    const auto bytes = Platform::FileSystem::ReadAllBytes(file);
    SetIds(ParseIds(std::string(bytes.begin(), bytes.end()), true));
}

const std::shared_ptr<const ShaderDebugIds>& ShaderDebug::GetIds() {
    return S().ids;
}

void ShaderDebug::UnloadIdFile() {
    auto& s = S();
    s.ids.reset();
    s.nameToId.clear();
}

std::string ShaderDebug::GetMenuName(std::string_view menuPath) {
    const auto slash = menuPath.rfind('/');
    return std::string(slash == std::string_view::npos ? menuPath : menuPath.substr(slash + 1));
}

std::string ShaderDebug::GetParentMenu(std::string_view menuPath) {
    const auto slash = menuPath.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(menuPath.substr(0, slash));
}

std::vector<std::string_view> ShaderDebug::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> ShaderDebug::ReadLines(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string> lines;
    for (const auto line : SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::vector<std::string_view> ShaderDebug::SplitAtLineFeeds(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

} // namespace ArtCode::TATools
