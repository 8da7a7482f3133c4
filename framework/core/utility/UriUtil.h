// framework/core/utility/UriUtil.h
//
// UriUtil — joins URL pieces with exactly one "/" between them, whatever separators the pieces carry.
// Threads: stateless, any thread.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Vorex::Core {

class UriUtil {
public:
    // The separators trimmed at each joint.
    static constexpr std::string_view Separators = "\\/";

    // Empty parts are skipped; the first remaining part is kept as it is; each further part is joined as
    // (text so far without trailing separators) + "/" + (part without leading separators). Finally every
    // backslash becomes a slash. No parts (or only empty ones) give an empty text.
    static std::string CombineUri(std::span<const std::string> uriParts);
    static std::string CombineUri(std::initializer_list<std::string_view> uriParts);

private:
    static std::string Combine(std::span<const std::string_view> uriParts);
};

} // namespace Vorex::Core
