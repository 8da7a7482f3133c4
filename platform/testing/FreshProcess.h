// platform/testing/FreshProcess.h
//
// FreshProcess() — puts every registered process-wide state back as a new process has it
// (Platform::ProcessReset), and fails the running test for each reset that threw. Fixtures call it in SetUp
// before they configure anything, and in TearDown after they have dropped what they made (engine included,
// where the fixture owns it there), instead of resetting each static class by hand.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/process/ProcessReset.h"

namespace Vorex::Testing {

inline void FreshProcess() {
    for (const std::string& failure : Platform::ProcessReset::ResetAll())
        ADD_FAILURE() << Platform::ProcessReset::kFailedMessage << failure;
}

} // namespace Vorex::Testing
