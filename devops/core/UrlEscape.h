// devops/core/UrlEscape.h
//
// Escaping of the values the devops tools join into service URLs (storage paths, the version id), which a remote
// start command may set: "&", "#", "%", "+", ",", blanks and control bytes are percent-encoded, so a value can
// never end its query field or add another one. Ordinary values come back unchanged.
// Threads: any.
#pragma once
#include <string>
#include <string_view>

namespace Devops::Core {

// A storage path inside a query value: "/" stays.
std::string EscapeUrlPath(std::string_view path);
// One path segment: "/" and "?" are encoded too.
std::string EscapeUrlSegment(std::string_view segment);

} // namespace Devops::Core
