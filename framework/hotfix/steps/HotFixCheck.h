// framework/hotfix/steps/HotFixCheck.h
//
// HotFixCheck — turns the collected control documents into the decision: send the player to the store, offer a
// store update, apply the open patches now (forced or recommended, after the size and free-space questions), or
// leave patches that are not open yet to the background pre-download. It fills the service's patch lists that the
// later steps read. Store addresses are opened only when they are "market:" or "https:" addresses.
// Threads: main thread; the questions wait in routines on the core's host.
#pragma once
#include <string>

#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Framework::Hotfix {

class HFPatchConfigData;

class HotFixCheck final : public HotfixStepBase {
public:
    // Followed by the address: a store address of another kind is not opened.
    static constexpr const char* kStoreUrlRefused = "[HotfixService] refused to open store address: ";

    explicit HotFixCheck(HotfixService& service) : HotfixStepBase(service, HotfixStep::Check, 3) {}
    void Run() override;

    // Open: no OpenTime, or the server date not earlier than it (an unreadable OpenTime is never open).
    static bool IsOpen(HotfixService& service, const HFPatchConfigData* entry);
    // Usable store entry: a store address for the app, or ignoreEmptyAppStoreUrl off.
    static bool IsUsable(HotfixService& service, const HFPatchConfigData& entry);
    // Opens "market:" and "https:" addresses through the platform when allowed; logs and refuses others.
    static void OpenStore(HotfixService& service, const std::string& url);

private:
    void Classify();
    void StartPatchRoutine();

    bool testMarkerValid = false;
};

} // namespace Vorex::Framework::Hotfix
