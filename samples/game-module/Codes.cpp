// The sample game's main module "Codes": a shared object loaded from bytes by the client's code loading. It links
// nothing of the client; through the services table it installs the frame and event delegates and prints what it
// receives, so a run shows that the game started and which version of it.
#include <cstdio>
#include <string>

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

const VxCodeMethod kMainMethods[] = {{"StartGame", StartGame}};
const VxCodeMethod kVersionMethods[] = {{"Print", Version}};
const VxCodeType kTypes[] = {
    {"CodesMain", kMainMethods, 1},
    {"Game.Version", kVersionMethods, 1},
};
const VxCodeTypeTable kTable = {kTypes, 2, nullptr, 0};

} // namespace

extern "C" __attribute__((visibility("default"))) const VxCodeTypeTable*
VxCodeModule_Entry(const VxCodeServices* services) {
    if (!services || services->abiVersion != VX_CODE_ABI_VERSION)
        return nullptr;
    g_services = services;
    Print("Codes loaded");
    return &kTable;
}
