// framework/hotfix/steps/HotfixStandInStep.h
//
// HotfixStandInStep — holds the place of a pipeline step whose work the service does not do yet: it logs
// kStandIn with the step's name and succeeds at once, so the table runs end to end and says which steps stood in.
#pragma once
#include <string>

#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Framework::Hotfix {

class HotfixStandInStep final : public HotfixStepBase {
public:
    // Followed by the step's name.
    static constexpr const char* kStandIn = "[Hotfix] stand-in step, succeeds at once: ";

    using HotfixStepBase::HotfixStepBase;
    void Run() override;
};

} // namespace Vorex::Framework::Hotfix
