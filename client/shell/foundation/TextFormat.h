// client/shell/foundation/TextFormat.h
//
// FormatText — fills "{0}", "{1}", ... of a fixed text with the given values, as the shell's messages are written.
// A placeholder without a value stays as it is.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Vorex::Shell {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string> values);

} // namespace Vorex::Shell
