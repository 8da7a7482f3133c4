// framework/hotfix/steps/HotFixRequestPatchData.h
//
// HotFixRequestPatchData — walks the chain of control documents from the installed resource version: each
// document that names a next target version is kept in the service's HFControlDataList and the target's document
// is requested next; the first document without a target ends the walk. A chain that comes back to a version it
// has visited, or that passes kMaxDocuments documents, ends with InitError instead of looping.
// Threads: main thread (the web-request service answers there).
#pragma once
#include <memory>
#include <set>
#include <string>

#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Framework::Hotfix {

class HotFixRequestPatchData final : public HotfixStepBase {
public:
    static constexpr const char* kNoResVersionData = "no ResVersionData found, and create failed";
    static constexpr const char* kNoControlDataUrls = "ControlDataUrls is null or ControlDataUrls.Length == 0";
    // Followed by the version.
    static constexpr const char* kChainRepeats = "HFControlData chain repeats the version ";
    static constexpr const char* kChainTooLong = "HFControlData chain longer than 64 documents";
    static constexpr std::size_t kMaxDocuments = 64;

    HotFixRequestPatchData(HotfixService& service);
    void Run() override;

private:
    void Request(const std::string& version);
    void OnDone(const HFControlData* data, DateTime serverDate, HotfixError error, const std::string& message);

    std::string m_text; // the step's text field, empty at construction
    std::unique_ptr<ControlDataRequester> m_requester;
    std::unique_ptr<ControlDataRequester> m_previousRequester;
    std::set<std::string> m_visited;
};

} // namespace Vorex::Framework::Hotfix
