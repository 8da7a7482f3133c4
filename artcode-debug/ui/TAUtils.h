// artcode-debug/ui/TAUtils.h
//
// The debug window's loose helpers. ShaderDebugUtrl — Tint lightens a colour by tintAmount on r, g and b, or
// darkens it when r + g + b exceeds 1.5 (alpha kept); SetSkinText styles a text with the skin's text colour and
// font size. TAFile — SeperatePathByComma splits at ";" (the name says comma), trims every part and drops empty
// ones; GetFiles lists every file under every root, recursively, for every pattern, in root then pattern order.
// TAType — tests and casts of loosely typed values (std::any): IsNumericType (the eight integer kinds, float and
// double), CastToBoolean (none false, a bool itself, a number non-zero, anything else true), CastToFloat (none 0,
// a number itself, else 1 or 0 by CastToBoolean), CastToFloat4 (2- and 3-vectors padded with 0, colours and
// 4-vectors as they are, a number x as (x, x, x, x), a true value as (1, 1, 1, 1), else zero) and Sort (by
// numbers when every key is one, else by the keys' texts, none as the empty text).
// Threads: any (no state).
#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "artcode-debug/ui/UISkin.h"
#include "platform/engine/Math.h"

namespace Platform {
class Text;
}

namespace ArtCode::TATools {

struct ShaderDebugUtrl {
    static Platform::Color Tint(Platform::Color color, float tintAmount);
    static void SetSkinText(Platform::Text& text, const UISkin& skin);
    static void SetSkinInputFieldText(Platform::Text& text, const UISkin& skin);
};

struct TAFile {
    static std::vector<std::string> SeperatePathByComma(const std::string& folders);
    static std::vector<std::string> GetFiles(const std::vector<std::string>& rootFolders,
                                             const std::vector<std::string>& searchPattern);
};

struct TAType {
    static bool IsNumericType(const std::any& o);
    static bool CastToBoolean(const std::any& value);
    static float CastToFloat(const std::any& value);
    static Platform::Vector4 CastToFloat4(const std::any& value);
    // Sorts `array` by `key` (same length), stably.
    template <class T> static void Sort(const std::vector<std::any>& key, std::vector<T>& array);

private:
    static std::vector<std::size_t> SortedOrder(const std::vector<std::any>& key);
};

template <class T> void TAType::Sort(const std::vector<std::any>& key, std::vector<T>& array) {
    const auto order = SortedOrder(key);
    std::vector<T> sorted;
    sorted.reserve(array.size());
    for (const std::size_t i : order)
        if (i < array.size())
            sorted.push_back(std::move(array[i]));
    array = std::move(sorted);
}

} // namespace ArtCode::TATools
