/*
 * Holds the shader property ids and the setters for the foliage switches. A setter stores its
 * value first and then calls the registered visitor, which passes the change on to one group of
 * batches, so code here needs no knowledge of the render system.
 */
#include "foliage/runtime/GlobalDefine.h"

#include <mutex>

#include "engine/render/RenderDefine.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Shader.h"

namespace Foliage {

namespace {
int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}
using ElvoraEngine::RenderDefine;

// Local statics are built on first use, so the lock and the visitor are ready even if another
// file's static initialiser registers a visitor.
std::mutex& VisitorLock() {
    static std::mutex lock;
    return lock;
}
GlobalDebug::BatchVisitor& Visitor() {
    static GlobalDebug::BatchVisitor visitor;
    return visitor;
}
void Visit(BatchGroup group, BatchChange change, bool value) {
    // The visitor is copied under the lock but called outside it, so it may take locks of its own
    // or replace itself without a deadlock.
    GlobalDebug::BatchVisitor visitor;
    {
        std::lock_guard lock(VisitorLock());
        visitor = Visitor();
    }
    if (visitor)
        visitor(group, change, value);
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.GlobalDefine", [] {
        // These plain assignments do not call the visitor, so existing batches are not told about
        // them.
        GlobalDebug::g_GrassSwitch = true;
        GlobalDebug::g_TreeSwitch = true;
        GlobalDebug::g_LODAddLevel = 0;
        GlobalDefine::InstancedThreshold = 3;
        GlobalDefine::_LODBias = 1.0f;
        GlobalDefine::_LoadDisBias = 2.0f;
        GlobalDefine::_UnloadDisBias = 6.0f;
        GlobalDefine::LODFade = false;
        GlobalDefine::TickBySelf = false;
    });
} // namespace

// The ids are looked up during static initialisation, so static initialisers in other files must
// not rely on them.
const int GlobalDefine::_FadeTime = Id(RenderDefine::kFadeTimeName);
const int GlobalDefine::_Color = Id("_Color");
const int GlobalDefine::_Cull = Id("_Cull");
const int GlobalDefine::_TexWidth = Id("_TexWidth");
const int GlobalDefine::_InstanceTex = Id("_InstanceTex");
const int GlobalDefine::_LODDistance = Id("_LODDistance");
const int GlobalDefine::_LODPercent = Id("_LODPercent");
const int GlobalDefine::_LODBlend = Id("_LODBlend");
const int GlobalDefine::_FoliageHeight = Id("_FoliageHeight");
const int GlobalDefine::_OverrideLOD = Id("_OverrideLOD");
const int GlobalDefine::_BigWorldInfo = Id("_BigWorldInfo");
const int GlobalDefine::_PatchSize = Id("_PatchSize");
const int GlobalDefine::_LightmapST = Id(RenderDefine::kLightmapSTName);
const int GlobalDefine::_ShadowMask = Id(RenderDefine::kShadowMaskName);
const int GlobalDefine::_ShadowMasks = Id(RenderDefine::kShadowMasksName);
const int GlobalDefine::_Lightmap = Id(RenderDefine::kLightmapName);
const int GlobalDefine::_Lightmaps = Id(RenderDefine::kLightmapsName);
const int GlobalDefine::_LightmapInd = Id(RenderDefine::kLightmapIndName);
const int GlobalDefine::_LightmapsInd = Id(RenderDefine::kLightmapsIndName);
const int GlobalDefine::ShadowMapTexture = Id("_ShadowMapTexture");

void GlobalDefine::SetInstancedCombine(std::int32_t value) {
    InstancedThreshold.store(value, std::memory_order_relaxed);
    // Only entity batches are marked dirty; the grass group keeps its flags.
    Visit(BatchGroup::Entity, BatchChange::Dirty, true);
}

void GlobalDebug::SetFoliage_Enable(bool value) {
    g_GrassSwitch.store(value, std::memory_order_relaxed);
    Visit(BatchGroup::Grass, BatchChange::Enable, value);
}

void GlobalDebug::SetTree_Enable(bool value) {
    g_TreeSwitch.store(value, std::memory_order_relaxed);
    Visit(BatchGroup::Entity, BatchChange::Enable, value);
}

void GlobalDebug::SetBatchVisitor(BatchVisitor visitor) {
    // A Visit that has already made its copy can still call the old visitor after this returns. An
    // empty visitor turns later visits into no-ops.
    std::lock_guard lock(VisitorLock());
    Visitor() = std::move(visitor);
}

} // namespace Foliage
