// The sample game's extra module "Scripts", loaded before the main module; it declares the game's script types.
#include <string>

#include "platform/codeload/CodeModuleAbi.h"

namespace {

const VxCodeServices* g_services = nullptr;

void Describe() {
    if (g_services && g_services->Print)
        g_services->Print("[scripts v" VOREX_GAME_VERSION "] scripts ready");
}

const VxCodeMethod kMethods[] = {{"Describe", Describe}};
const VxCodeType kTypes[] = {{"Game.Scripts", kMethods, 1}, {"Game.Version", nullptr, 0}};
const VxCodeTypeTable kTable = {kTypes, 2, nullptr, 0};

} // namespace

extern "C" __attribute__((visibility("default"))) const VxCodeTypeTable*
VxCodeModule_Entry(const VxCodeServices* services) {
    if (!services || services->abiVersion != VX_CODE_ABI_VERSION)
        return nullptr;
    g_services = services;
    Describe();
    return &kTable;
}
