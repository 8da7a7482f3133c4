// platform/natives/archive/EntryPath.h
//
// EntryPath — the checks that keep an archive's names inside the output folder, and UTF-16 conversion.
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Natives::Archive {

// The entry name as a relative path with "/" between non-empty parts and "." parts dropped ("./a//b/" gives
// "a/b", "." gives ""). None for a name that starts with "/" or has a ".." part: it would leave the folder. None
// too for a name holding NUL: every C call would end it there ("..\0x" is ".." to them).
std::optional<std::string> SafeEntryPath(std::string_view name);

// True for a symbolic-link target that points downwards from the link's own folder: non-empty, relative and
// without ".." parts or NUL. Anything else could reach outside the output folder, directly or through other links.
bool IsSafeLinkTarget(std::string_view target);

// NUL-terminated UTF-16 to UTF-8; unpaired surrogates become U+FFFD. Null gives "".
std::string Utf16ToUtf8(const std::uint16_t* text);

} // namespace Platform::Natives::Archive
