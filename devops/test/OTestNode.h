// devops/test/OTestNode.h
//
// OTestNode — what case code calls: the end of the case, its steps and tags, and its parameters by index with
// defaults. The same calls reach cases of code modules as the C table of OTestNodeAbi.h, offered to modules while
// the node manager exists.
// OTestNodeManager — the node host's single instance; BOTestNode is the component that hosts the routines case
// code starts (downloads of table files and the like).
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"

namespace Devops::Test {

class BOTestNode : public Platform::Behaviour {};

class OTestNodeManager : public Singleton<OTestNodeManager> {
public:
    std::shared_ptr<BOTestNode> testNode;
    void Awake() override;
    void OnDestroy() override;
};

struct OTestNode {
    static void CaseFinished();
    static void AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                             ScreenType screenType = ScreenType::None);
    static void SendTag(const std::string& tag);
    // Parameter `index` of the case being run, or `defaultValue` when it has none (or no case runs).
    static std::string GetCaseParam(int index, const std::string& defaultValue);
};

} // namespace Devops::Test
