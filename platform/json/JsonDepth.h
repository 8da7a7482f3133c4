// platform/json/JsonDepth.h
//
// JsonDepthError — the one bound on the nesting of JSON text that comes from outside (servers, stored files, the
// native layer), checked before any tree exists. The JSON library parses without recursion, but the trees it builds
// are written, copied and compared recursively, one stack frame per level: a message of a few hundred kilobytes of
// "[" would overflow the stack there. Every entry that parses outside JSON calls this first and refuses the text
// through its own error path.
// The check is one pass over the text: "[" and "{" outside strings open a level, "]" and "}" close one; it says
// nothing of whether the text is otherwise valid JSON. A pure format function: the build-side tools may use it.
// Threads: any.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The nesting any client entry accepts; deeper text is refused whatever the record types expect.
inline constexpr int kJsonMaxDepth = 512;

// None when `text` nests arrays and objects at most `maxDepth` levels deep; else the error text
// "JSON nested deeper than <maxDepth> levels at offset <n>", n being the offset of the first bracket too deep.
std::optional<std::string> JsonDepthError(std::string_view text, int maxDepth = kJsonMaxDepth);

} // namespace Platform
