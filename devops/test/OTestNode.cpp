#include "devops/test/OTestNode.h"

#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestManager.h"
#include "devops/test/OTestNodeAbi.h"
#include "platform/codeload/CodeModules.h"

namespace Devops::Test {
namespace {

std::string Text(const char* text) {
    return text ? text : "";
}

const VxOTestNode kNodeTable = {
    [] { OTestNode::CaseFinished(); },
    [](const char* key, const char* des, const char* tag, int32_t successed, int32_t screenType) {
        const auto type = screenType == 1   ? ScreenType::SceenShot
                          : screenType == 2 ? ScreenType::ObjectShot
                                            : ScreenType::None;
        OTestNode::AddCaseSteps(Text(key), Text(des), Text(tag), successed != 0, type);
    },
    [](const char* tag) { OTestNode::SendTag(Text(tag)); },
    [](int32_t index, const char* defaultValue) {
        static std::string answer;
        answer = OTestNode::GetCaseParam(index, Text(defaultValue));
        return answer.c_str();
    },
};

} // namespace

void OTestNodeManager::Awake() {
    Singleton::Awake();
    if (Instance() != this)
        return;
    testNode = GetSceneObject()->AddComponent<BOTestNode>();
    Platform::CodeLoad::CodeModules::ProvideService(VX_OTEST_NODE_SERVICE, &kNodeTable);
}

void OTestNodeManager::OnDestroy() {
    if (Instance() == this)
        Platform::CodeLoad::CodeModules::ProvideService(VX_OTEST_NODE_SERVICE, nullptr);
    Singleton::OnDestroy();
}

void OTestNode::CaseFinished() {
    if (auto* manager = OTestManager::Instance())
        manager->CaseFinished();
}

void OTestNode::AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                             ScreenType screenType) {
    OTestUtils::AddCaseSteps(key, des, tag, successed, screenType);
}

void OTestNode::SendTag(const std::string& tag) {
    if (auto* manager = OTestManager::Instance())
        manager->SendTag(tag);
}

std::string OTestNode::GetCaseParam(int index, const std::string& defaultValue) {
    auto* manager = OTestManager::Instance();
    if (!manager || !manager->InTestCaseItem)
        return defaultValue;
    const auto& value = manager->InTestCaseItem->caseItemData->Param(index);
    return value ? *value : defaultValue;
}

} // namespace Devops::Test
