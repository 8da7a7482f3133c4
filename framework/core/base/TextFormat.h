// framework/core/base/TextFormat.h
//
// Message patterns with numbered holes ("{0}", "{1}", ...), as the log and error texts are written.
// Threads: stateless.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Vorex::Core {

// `pattern` with, for each argument in turn, the first "{i}" replaced by the i-th argument. A hole without an
// argument stays as it is.
std::string FormatNumbered(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace Vorex::Core
