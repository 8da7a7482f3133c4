/*
 * Both public overloads turn their input into a span of string views for one private routine,
 * which builds the text part by part and converts backslashes last.
 */
#include "framework/core/utility/UriUtil.h"

#include <algorithm>
#include <vector>

namespace Vorex::Core {

std::string UriUtil::CombineUri(std::span<const std::string> uriParts) {
    std::vector<std::string_view> views(uriParts.begin(), uriParts.end());
    return Combine(views);
}

std::string UriUtil::CombineUri(std::initializer_list<std::string_view> uriParts) {
    return Combine(std::span<const std::string_view>(uriParts.begin(), uriParts.size()));
}

std::string UriUtil::Combine(std::span<const std::string_view> uriParts) {
    std::string result;
    bool first = true;
    for (std::string_view part : uriParts) {
        if (part.empty())
            continue;
        if (first) {
            result.assign(part);
            first = false;
            continue;
        }
        // "a/" and "\b" become "a", then "a/b". A text of separators only is emptied, so "/" and
        // "x" give "/x"; a later part of separators only adds just the slash.
        const auto end = result.find_last_not_of(Separators);
        result.erase(end == std::string::npos ? 0 : end + 1);
        const auto start = part.find_first_not_of(Separators);
        result += '/';
        if (start != std::string_view::npos)
            result.append(part.substr(start));
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace Vorex::Core
