// The client shell's fixed texts, pinned once against their literals. Behaviour tests match these texts
// through the constants.
#include <gtest/gtest.h>

#include <string>

#include "client/shell/ShellStartup.h"
#include "platform/testing/FixedText.h"

namespace {

using Vorex::Shell::ShellStartup;

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

const FixedText kStartUp[] = {
    {"ShellStartup_kStartFailed", ShellStartup::kStartFailed, "Do VorexFramework.Start failed with error : {0}"},
};
VOREX_PIN_FIXED_TEXTS(StartUp, kStartUp);

} // namespace
