// time-of-day/tests/WeatherFixture.h
//
// The weather tests' fixture: an engine, the environment manager made with a test loader that also answers
// object loads (per its mode, like the records), the weather assets record, and rain, snow and ash records with
// materials, meshes and particle templates, so the controllers and passes run against real objects.
#pragma once
#include <gtest/gtest.h>

#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/tests/TestLoader.h"

namespace TimeOfDayTests {

// A global float as the shaders see it, or -1 when never written.
inline float Global(const char* name) {
    // A global that was really set to -1 reads the same as one never written, so tests should
    // expect other values.
    return Platform::ShaderGlobals::GetFloat(Platform::Shader::PropertyToID(name)).value_or(-1);
}

// Serves object loads beside the record loads of TestLoader: each request is counted and noted,
// looked up in objects, then answered at once, held for DeliverObjects, answered with null, or
// left unanswered, as mode says.
class WeatherLoader : public TestLoader {
public:
    // The answers by path. A path with no entry is answered with null.
    std::map<std::string, std::shared_ptr<Platform::Object>> objects;
    std::vector<std::function<void()>> heldObjects;
    // Requested paths in order of asking, repeats included.
    std::vector<std::string> objectPaths;
    void LoadObject(const std::string& path, std::function<void(std::shared_ptr<Platform::Object>)> done) override {
        // Counting comes before the mode is looked at, so requests that get null or no answer
        // still show in objectLoads and objectPaths.
        ++objectLoads;
        objectPaths.push_back(path);
        // The count check keeps operator[] from adding an empty entry for an unknown path. The
        // object is picked at request time, so a later change to objects does not alter an answer
        // already held.
        auto found = objects.count(path) ? objects[path] : nullptr;
        // In a mode other than these three, done is not called at all, and the caller stays
        // waiting.
        if (mode == Mode::AtOnce)
            done(found);
        else if (mode == Mode::Later)
            heldObjects.push_back([done, found] { done(found); });
        else if (mode == Mode::Nothing)
            done(nullptr);
    }
    void DeliverObjects() {
        // The list is moved out before the answers run, because an answer may ask for another
        // object and so append to heldObjects. Such new requests wait for the next DeliverObjects
        // instead of disturbing this loop.
        auto held = std::move(heldObjects);
        heldObjects.clear();
        for (auto& answer : held)
            answer();
    }
};

class WeatherFixture : public testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        auto weather = std::make_shared<Elvora::WeatherAssets>("Weather");
        // The records are stored before CreateInstance, so a load made while the manager is being
        // created already finds them.
        loader->assets[Elvora::EnvironmentManager::WEATHER_ASSET_PATH] = weather;
        loader->assets[Elvora::EnvironmentManager::RAIN_ASSET_PATH] = MakeRain();
        loader->assets[Elvora::EnvironmentManager::SNOW_ASSET_PATH] = MakeSnow();
        loader->assets[Elvora::EnvironmentManager::AHS_ASSET_PATH] = MakeAsh();
        // The fixture keeps its own pointer to the loader, so a test can swap records, change the
        // mode and read the counts after the manager exists.
        Elvora::EnvironmentManager::CreateInstance(loader);
        auto cameraObject = Platform::SceneObject::Create("Main Camera");
        camera = cameraObject->AddComponent<Platform::Camera>();
        Elvora::EnvironmentManager::SetMainCamera(camera);
    }
    void TearDown() override {
        Elvora::EnvironmentManager::Dispose();
        // One step after Dispose, while the engine still exists, lets work that was put off to the
        // next frame run before the engine goes.
        engine->Step(0.02f);
        // The fixture's hold on the camera is dropped before the engine that it was created under.
        camera.reset();
        engine.reset();
        // Reset on the way out too, so that a test without this fixture does not inherit its
        // state.
        Vorex::Testing::FreshProcess();
    }
    // A bare scene object with nothing but a name. It is created through the engine's scene, so
    // the Make methods run after the engine is up.
    static std::shared_ptr<Platform::SceneObject> Template(const std::string& name) {
        return Platform::SceneObject::Create(name);
    }
    static std::shared_ptr<Elvora::RainAssets> MakeRain() {
        auto rain = std::make_shared<Elvora::RainAssets>("Rain");
        rain->Identify = Elvora::EnvironmentManager::RAIN_ASSET_PATH;
        rain->rainMaterial = std::make_shared<Platform::Material>("Rain", "RainMaterial");
        rain->vapourMaterial = std::make_shared<Platform::Material>("Vapour", "VapourMaterial");
        rain->rainParticlesObj = Template("RainTemplate");
        rain->waterVapour = Template("VapourTemplate");
        rain->rainSplash = std::make_shared<Platform::Material>("Splash", "SplashMaterial");
        rain->rainFlower = std::make_shared<Platform::Material>("Flower", "FlowerMaterial");
        rain->rainSplashMesh = std::make_shared<Platform::Mesh>("SplashMesh");
        rain->rainFlowerMesh = std::make_shared<Platform::Mesh>("FlowerMesh");
        return rain;
    }
    static std::shared_ptr<Elvora::SnowAssets> MakeSnow() {
        auto snow = std::make_shared<Elvora::SnowAssets>("Snow");
        snow->snowMaterial = std::make_shared<Platform::Material>("Snow", "SnowMaterial");
        snow->vapourMaterial = std::make_shared<Platform::Material>("Vapour", "SnowVapourMaterial");
        snow->snowParticlesObj = Template("SnowTemplate");
        snow->waterVapour = Template("SnowVapourTemplate");
        return snow;
    }
    static std::shared_ptr<Elvora::AshAssets> MakeAsh() {
        auto ash = std::make_shared<Elvora::AshAssets>("Ash");
        ash->ashMaterial = std::make_shared<Platform::Material>("Ash", "AshMaterial");
        ash->vapourMaterial = std::make_shared<Platform::Material>("Vapour", "AshVapourMaterial");
        ash->ashParticlesObj = Template("AshTemplate");
        ash->waterVapour = Template("AshVapourTemplate");
        return ash;
    }
    // The child of the weather resources root, or null.
    static std::shared_ptr<Platform::SceneObject> WeatherChild(const std::string& name) {
        // A missing root and a missing child both give null, so a test can assert that an effect
        // made nothing without first checking the root.
        auto root = Platform::SceneObject::Find(Elvora::WeatherAssets::kResourcesRootName);
        if (!root)
            return nullptr;
        auto child = root->GetTransform()->Find(name);
        return child ? child->GetSceneObject() : nullptr;
    }

    std::unique_ptr<Platform::Engine> engine;
    // Made with the fixture object, before SetUp, so a derived SetUp can adjust it before calling
    // this one.
    std::shared_ptr<WeatherLoader> loader = std::make_shared<WeatherLoader>();
    std::shared_ptr<Platform::Camera> camera;
};

} // namespace TimeOfDayTests
