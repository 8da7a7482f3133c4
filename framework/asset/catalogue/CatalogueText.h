// framework/asset/catalogue/CatalogueText.h
//
// Text helpers shared by the catalogue reader and the build-side writer, so both form keys the same way: the
// file name of a path ("\" or "/" separated), ASCII lower-casing (messages are filled by Platform::FormatText).
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/FormatText.h"

namespace Vorex::Framework::Asset::CatalogueText {

inline std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// `path` with every "\" turned into "/".
inline std::string Slashed(std::string_view path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// The text after the last "/" (the whole text without one).
inline std::string FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The text before the last "/" (empty without one).
inline std::string DirectoryOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// An asset's key in the asset map: the lower-cased file name of the path. One backward scan and one copy: it is
// formed on every lookup (find_last_of with a set searches the set once per character).
inline std::string AssetKey(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\')
        --start;
    std::string key(path.substr(start));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

} // namespace Vorex::Framework::Asset::CatalogueText
