// framework/core/filesystem/detail/FileSystemText.h
//
// Small text helpers shared by the file-system sources: message patterns with numbered "{N}" holes and the
// safety test of package-relative names ("\" to "/" is PathUtil::FormatPathSeparator).
#pragma once
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/FormatText.h"

namespace Vorex::Core::FileSystem::detail {

using Platform::FormatText;

// `text` with every NUL byte shown as "\0", for messages about names that hold one.
inline std::string ShowNul(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// False for names that would leave the folder they are relative to: absolute paths, drive letters, any ".."
// part ("/" and "\" both count as separators) and any NUL byte (a C call ends the name there, so "..\0x"
// would reach it as ".."). The empty name is safe (it names the folder).
inline bool IsSafeRelativeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return false;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace Vorex::Core::FileSystem::detail
