// The sample game's main module "Codes": a shared object loaded from bytes by the client's code loading. It links
// nothing of the client; through the services table it installs the frame and event delegates and prints what it
// receives, so a run shows that the game started and which version of it. It also declares the game's functional
// test cases: "BP_Base" and its direct subclasses (one passing, one failing a step, one throwing, one never
// ending), which reach the test runner through the node table the runner offers (FindService).
#include <cstdio>
#include <string>

#include <stdexcept>

#include "devops/test/OTestNodeAbi.h"
#include "platform/codeload/CodeModuleAbi.h"

#ifndef VOREX_GAME_VERSION
#error "VOREX_GAME_VERSION names the module's version"
#endif

namespace {

const VxCodeServices* g_services = nullptr;
int g_frames = 0;

void Print(const std::string& text) {
    if (g_services && g_services->Print)
        g_services->Print(("[game v" VOREX_GAME_VERSION "] " + text).c_str());
}

void OnUpdate(float deltaTime) {
    // The first frames are enough to show the delegate reaches the game.
    if (++g_frames <= 3)
        Print("update " + std::to_string(g_frames) + " dt " + std::to_string(deltaTime));
}
void OnLateUpdate(float fixedStep) {
    if (g_frames <= 1)
        Print("late update " + std::to_string(fixedStep));
}
void OnFixedUpdate() {}
void OnQuit() {
    Print("quit");
}
void OnFocus(int32_t focused) {
    Print(std::string("focus ") + (focused ? "true" : "false"));
}
void OnPause(int32_t paused) {
    Print(std::string("pause ") + (paused ? "true" : "false"));
}
void OnDeeplink(const char* link) {
    Print(std::string("deep link ") + (link ? link : ""));
}
void OnCrash(const char* text) {
    Print(std::string("crash report ") + std::to_string(text ? std::char_traits<char>::length(text) : 0) + " bytes");
}

void StartGame() {
    Print("StartGame");
    g_services->SetUpdate(OnUpdate);
    g_services->SetLateUpdate(OnLateUpdate);
    g_services->SetFixedUpdate(OnFixedUpdate);
    g_services->SetOnApplicationQuit(OnQuit);
    g_services->SetOnApplicationFocus(OnFocus);
    g_services->SetOnApplicationPause(OnPause);
    g_services->SetOnDeeplinkActivated(OnDeeplink);
    g_services->SetOnCrashReporter(OnCrash);
}

void Version() {
    Print("version " VOREX_GAME_VERSION);
}

// ---- functional test cases ----
const VxOTestNode* Node() {
    return g_services && g_services->FindService
               ? static_cast<const VxOTestNode*>(g_services->FindService(VX_OTEST_NODE_SERVICE))
               : nullptr;
}
void* NewCase() {
    static int object;
    return &object;
}
void FreeCase(void*) {}
void NoOp(void*) {}
void PassStart(void*) {
    if (auto* node = Node()) {
        node->AddCaseSteps("open", ("opened with " + std::string(node->GetCaseParam(0, "no parameter"))).c_str(), "", 1,
                           0);
        node->CaseFinished();
    }
}
void FailStepStart(void*) {
    if (auto* node = Node()) {
        node->AddCaseSteps("login", "logged in", "", 1, 0);
        node->AddCaseSteps("shop", "the shop did not open", "shop", 0, 0);
        node->CaseFinished();
    }
}
void ThrowStart(void*) {
    throw std::runtime_error("the sample case threw");
}
void NeverStart(void*) {
    if (auto* node = Node())
        node->SendTag("waiting for ever");
}
void CaseEnd(void*) {
    Print("test case ended");
}

const VxCodeInstanceMethod kBaseMethods[] = {{"Start", NoOp}, {"OnDestroy", NoOp}};
const VxCodeInstanceMethod kPassMethods[] = {{"Start", PassStart}, {"OnDestroy", CaseEnd}};
const VxCodeInstanceMethod kFailMethods[] = {{"Start", FailStepStart}, {"OnDestroy", CaseEnd}};
const VxCodeInstanceMethod kThrowMethods[] = {{"Start", ThrowStart}, {"OnDestroy", CaseEnd}};
const VxCodeInstanceMethod kNeverMethods[] = {{"Start", NeverStart}, {"OnDestroy", CaseEnd}};
const VxCodeClass kClasses[] = {
    {"Game.Tests.BP_Base", nullptr, NewCase, FreeCase, kBaseMethods, 2},
    {"Game.Tests.SamplePassCase", "Game.Tests.BP_Base", NewCase, FreeCase, kPassMethods, 2},
    {"Game.Tests.SampleFailStepCase", "Game.Tests.BP_Base", NewCase, FreeCase, kFailMethods, 2},
    {"Game.Tests.SampleThrowCase", "Game.Tests.BP_Base", NewCase, FreeCase, kThrowMethods, 2},
    {"Game.Tests.SampleNeverEndCase", "Game.Tests.BP_Base", NewCase, FreeCase, kNeverMethods, 2},
};

const VxCodeMethod kMainMethods[] = {{"StartGame", StartGame}};
const VxCodeMethod kVersionMethods[] = {{"Print", Version}};
const VxCodeType kTypes[] = {
    {"CodesMain", kMainMethods, 1},
    {"Game.Version", kVersionMethods, 1},
};
const VxCodeTypeTable kTable = {kTypes, 2, kClasses, 5};

} // namespace

extern "C" __attribute__((visibility("default"))) const VxCodeTypeTable*
VxCodeModule_Entry(const VxCodeServices* services) {
    if (!services || services->abiVersion != VX_CODE_ABI_VERSION)
        return nullptr;
    g_services = services;
    Print("Codes loaded");
    return &kTable;
}
