// framework/hotfix/steps/DownloadErrors.h
//
// How the update reads a download's top error: its name for the logs and events, and the update's error for it
// (NetError, HardDiskFull and CheckFail keep their meaning; every other kind is a DownloadError).
#pragma once
#include <string>

#include "framework/core/service/http/HttpServiceTypes.h"
#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

std::string DownloadErrorName(Core::Service::Http::ErrorType error);
HotfixError HotfixErrorOf(Core::Service::Http::ErrorType error);

} // namespace Vorex::Framework::Hotfix
