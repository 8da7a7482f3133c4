// framework/hotfix/base/HotfixLogger.h
//
// HotfixLogger — the hot-fix library's log: each call writes its values as one entry of the framework logger
// under the tag "Hotfix" ("[Hotfix] value value \n"), at information, error or warning level. Every line the
// library logs goes through it; a fixed text is passed whole as one value, so it stands in the entry unchanged.
// Exceptions themselves are reported at the engine's exception level, outside it.
// Threads: any thread.
#pragma once
#include "framework/core/kernel/Logger.h"

namespace Vorex::Framework::Hotfix {

// The library's one warning (a query made while the update is switched off) carries the tag too.
class HotfixLogger : public Core::TaggedLogger<HotfixLogger> {
public:
    static constexpr const char* kTag = "Hotfix";
};

} // namespace Vorex::Framework::Hotfix
