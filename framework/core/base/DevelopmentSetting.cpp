/*
 * Defines the process-wide development flag, off at first, and registers a reset that turns it off
 * again.
 */
#include "framework/core/base/DevelopmentSetting.h"

#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

std::atomic<bool> DevelopmentSetting::s_developmentBuild{false};

namespace {
// Being a namespace-scope constant, it registers the reset during static initialization.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "DevelopmentSetting",
                                     [] { DevelopmentSetting::SetDevelopmentBuild(false); });
} // namespace

} // namespace Vorex::Core
