// client/shell/foundation/TextFormat.h
//
// FormatText — fills "{0}", "{1}", ... of a fixed text with the given values, as the shell's messages are written.
// A placeholder without a value stays as it is.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/FormatText.h"

namespace Vorex::Shell {

using Platform::FormatText;

} // namespace Vorex::Shell
