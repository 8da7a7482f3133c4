// shadow-cache/tests/ShadowCacheFixture.h
//
// A fresh process and a fresh set of shadow-cache managers per test, with an engine for scene objects, and the
// sun as a directional light whose forward a test sets.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/testing/FreshProcess.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/EventManager.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/LightManager.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/PipelineHelper.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "shadow-cache/ShadowGenerator.h"
#include "shadow-cache/ShadowObject.h"

namespace ShadowCache::Testing {

// A manager without an instance is skipped, so `Instance()` is not called for it just to be
// disabled.
template <class T> void ResetManager() {
    if (T::HasInstance())
        T::Instance().OnDisable();
}

// Runs before and after each test, and may also be called in the middle of one to start again, as
// the failed-start test of the generator does for each case.
inline void ResetAllManagers() {
    // The shell finishes before the first `OnDisable` below, while the managers still have their
    // instances.
    if (ShadowCacheShell::HasInstance())
        ShadowCacheShell::Instance().FinishShadowCache(false);
    ResetManager<ShadowCacheShell>();
    ResetManager<RTManager>();
    ResetManager<ShaderVariableManager>();
    ResetManager<KeywordManager>();
    ResetManager<MaterialManager>();
    ResetManager<PipelineHelper>();
    ResetManager<CameraManager>();
    // A static flag that belongs to no instance, so it is put back by hand; a test that switched
    // it off would otherwise change the layout for the next one.
    ShadowCacheShell::IsSeparateRT = true;
    ResetManager<ShadowObjectManager>();
    ResetManager<FrustumInfoManager>();
    ResetManager<LightManager>();
    ResetManager<ConfigDataManager>();
    ResetManager<PoolManager>();
    ResetManager<LogManager>();
    ResetManager<StringManager>();
    ResetManager<EventManager>();
}

class ShadowCacheTest : public ::testing::Test {
protected:
    // A fixture that overrides this calls it first, because its scene objects need the engine made
    // here.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        ResetAllManagers();
        engine = std::make_unique<Platform::Engine>();
    }
    // The managers are reset while the engine and its scene objects still exist; only then does
    // the engine go.
    void TearDown() override {
        ResetAllManagers();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    // A sun turned by `eulerDegrees` (x: elevation downwards, y: heading), taken by the light manager.
    std::shared_ptr<Platform::Light> MakeSun(Platform::Vector3 eulerDegrees) {
        auto object = Platform::SceneObject::Create("sun");
        object->GetTransform()->SetLocalEulerAngles(eulerDegrees);
        auto light = object->AddComponent<Platform::Light>();
        // `Init` also switches the light's shadows to None, so the returned sun no longer has the
        // shadow type it was created with.
        LightManager::Instance().Init(light);
        return light;
    }
    // Only the transform changes. The light manager is not told, so the turn shows when the
    // forward is next read.
    static void TurnSun(const std::shared_ptr<Platform::Light>& light, Platform::Vector3 eulerDegrees) {
        light->GetTransform()->SetLocalEulerAngles(eulerDegrees);
    }

    std::unique_ptr<Platform::Engine> engine;
};

} // namespace ShadowCache::Testing
