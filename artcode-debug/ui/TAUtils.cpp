/*
 * Gathers helpers for skin colours, file searches and loosely typed values. The conversions in
 * TAType share NumberOf, which decides what counts as a number, and fall back to CastToBoolean for
 * what it does not recognise. SortedOrder uses the same test to choose between comparing numbers
 * and comparing the texts built by TextOf. No state is kept between calls.
 */
#include "artcode-debug/ui/TAUtils.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>

#include "platform/io/FileSystem.h"
#include "platform/ui/Graphic.h"

namespace ArtCode::TATools {
namespace {

// The number a numeric value holds, or none.
std::optional<double> NumberOf(const std::any& o) {
// std::any_cast matches the exact stored type and never converts, so each numeric type needs its
// own attempt. bool is left out and counts as no number. Going through double rounds 64-bit
// integers beyond 2^53.
#define ARTCODE_NUMBER(T)                                                                                              \
    if (const auto* v = std::any_cast<T>(&o))                                                                          \
        return static_cast<double>(*v);
    ARTCODE_NUMBER(std::int8_t)
    ARTCODE_NUMBER(std::uint8_t)
    ARTCODE_NUMBER(std::int16_t)
    ARTCODE_NUMBER(std::uint16_t)
    ARTCODE_NUMBER(std::int32_t)
    ARTCODE_NUMBER(std::uint32_t)
    ARTCODE_NUMBER(std::int64_t)
    ARTCODE_NUMBER(std::uint64_t)
    ARTCODE_NUMBER(float)
    ARTCODE_NUMBER(double)
#undef ARTCODE_NUMBER
    return std::nullopt;
}

std::string TextOf(const std::any& o) {
    if (!o.has_value())
        return {};
    if (const auto* s = std::any_cast<std::string>(&o))
        return *s;
    // A string literal put into std::any is held as const char*, which the std::string cast above
    // does not match.
    if (const auto* s = std::any_cast<const char*>(&o))
        return *s;
    if (const auto n = NumberOf(o)) {
        std::string text = std::to_string(*n);
        return text;
    }
    if (const auto* b = std::any_cast<bool>(&o))
        return *b ? "True" : "False";
    // Other types yield their implementation-defined type name, so values of one such type share a
    // text and tie when sorted.
    return o.type().name();
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

Platform::Color ShaderDebugUtrl::Tint(Platform::Color color, float tintAmount) {
    // A channel sum above 1.5 darkens and anything else lightens: with amount 0.1, a grey of 0.8
    // becomes 0.7 and one of 0.2 becomes 0.3. The results are not clamped, and alpha is kept.
    const float t = color.r + color.g + color.b > 1.5f ? -tintAmount : tintAmount;
    return {color.r + t, color.g + t, color.b + t, color.a};
}

void ShaderDebugUtrl::SetSkinText(Platform::Text& text, const UISkin& skin) {
    text.SetColor(skin.TextColor());
    text.SetFontSize(skin.FontSize());
}

void ShaderDebugUtrl::SetSkinInputFieldText(Platform::Text& text, const UISkin& skin) {
    text.SetColor(skin.InputFieldTextColor());
    text.SetFontSize(skin.FontSize());
}

// Splits at semicolons, so a comma stays inside its part. Parts are trimmed and blank ones
// dropped: " a ; ;b" gives "a" and "b".
std::vector<std::string> TAFile::SeperatePathByComma(const std::string& folders) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // start may equal the size after a trailing semicolon; substr accepts that and yields an empty
    // part, which is dropped.
    while (start <= folders.size()) {
        const auto semicolon = folders.find(';', start);
        const auto end = semicolon == std::string::npos ? folders.size() : semicolon;
        if (auto part = Trim(folders.substr(start, end - start)); !part.empty())
            parts.push_back(std::move(part));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return parts;
}

std::vector<std::string> TAFile::GetFiles(const std::vector<std::string>& rootFolders,
                                          const std::vector<std::string>& searchPattern) {
    std::vector<std::string> files;
    for (const auto& root : rootFolders) {
        if (!Platform::FileSystem::DirectoryExists(root))
            continue;
        for (const auto& pattern : searchPattern) {
            auto found = Platform::FileSystem::GetFiles(root, pattern, true);
            // Results are grouped by root, then by pattern, and duplicates stay: a file found
            // through two patterns is listed twice.
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    return files;
}

bool TAType::IsNumericType(const std::any& o) {
    return NumberOf(o).has_value();
}

bool TAType::CastToBoolean(const std::any& value) {
    if (!value.has_value())
        return false;
    if (const auto* b = std::any_cast<bool>(&value))
        return *b;
    if (const auto n = NumberOf(value))
        return *n != 0;
    // Anything present that is neither bool nor number counts as true, even an empty string or the
    // text "False".
    return true;
}

float TAType::CastToFloat(const std::any& value) {
    if (!value.has_value())
        return 0;
    if (const auto n = NumberOf(value))
        return static_cast<float>(*n);
    // Reached by bool and non-numeric values, which become 1 or 0.
    return CastToBoolean(value) ? 1.0f : 0.0f;
}

Platform::Vector4 TAType::CastToFloat4(const std::any& value) {
    if (const auto* v = std::any_cast<Platform::Vector2>(&value))
        return {v->x, v->y, 0, 0};
    if (const auto* v = std::any_cast<Platform::Vector3>(&value))
        return {v->x, v->y, v->z, 0};
    if (const auto* v = std::any_cast<Platform::Vector4>(&value))
        return *v;
    if (const auto* c = std::any_cast<Platform::Color>(&value))
        return {c->r, c->g, c->b, c->a};
    // A single number fills all four components, so 0.5 gives (0.5, 0.5, 0.5, 0.5), whereas the
    // shorter vectors above are padded with zeros.
    if (const auto n = NumberOf(value)) {
        const auto x = static_cast<float>(*n);
        return {x, x, x, x};
    }
    if (CastToBoolean(value))
        return {1, 1, 1, 1};
    return {0, 0, 0, 0};
}

// Returns indices and leaves the keys in place: entry i names the key that belongs at position i,
// so keys 3, 1, 2 give 1, 2, 0. Equal keys keep their given order.
std::vector<std::size_t> TAType::SortedOrder(const std::vector<std::any>& key) {
    std::vector<std::size_t> order(key.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // One non-numeric key switches the whole list to text order, where 10 as "10.000000" comes
    // before 9 as "9.000000". The check also makes dereferencing NumberOf valid in the numeric
    // comparison.
    const bool numbers = std::all_of(key.begin(), key.end(), [](const std::any& k) { return IsNumericType(k); });
    if (numbers) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return *NumberOf(key[a]) < *NumberOf(key[b]); });
    } else {
        // The texts are built once up front, so comparisons do not convert the keys again.
        std::vector<std::string> texts;
        texts.reserve(key.size());
        for (const auto& k : key)
            texts.push_back(TextOf(k));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    }
    return order;
}

} // namespace ArtCode::TATools
