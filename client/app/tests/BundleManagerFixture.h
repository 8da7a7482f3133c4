// client/app/tests/BundleManagerFixture.h
//
// The framework's asset manager in bundle mode over bundles the content builder writes into the built-in package
// (no subpackages): what the host's engine and world loaders read through. Start builds the package and starts the
// manager; TearDown resets the process.
#pragma once
#include "engine/assets/IAssetLoader.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/testing/Files.h"

namespace Vorex::Testing::AssetTest {

class BundleManagerFixture : public CatalogueFixture {
protected:
    void Start(const CB::BundleBuildDescription& build) {
        StartWith(build);
        Vorex::Testing::WriteFile(Outer(Framework::Asset::AssetManagerSetting::FilePath()),
                                  R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":false}})");
        Core::VorexCore::Instance();
        Framework::Asset::AssetBundleLoader::RegistBuilder();
        Framework::Asset::AssetManager::Init();
    }
    void TearDown() override {
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(nullptr);
        Vorex::Testing::FreshProcess();
        CatalogueFixture::TearDown();
    }
};

} // namespace Vorex::Testing::AssetTest
