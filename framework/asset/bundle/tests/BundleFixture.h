// framework/asset/bundle/tests/BundleFixture.h
//
// Bundle references over real bundles: the catalogues and bundle files written by the content builder into a
// built-in package, opened in place by the engine's bundle container, and a collector that records the notices
// it gets. Bundles: "ui" -> "common"; the cycle "a" <-> "b"; "tex" (unloadable) with a texture, a text and an
// audio clip whose data loads three frames after it is taken.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/IBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AudioClip.h"
#include "platform/bundles/BundleFormat.h"

namespace Vorex::Testing::AssetTest {

class RecordingCollector : public Framework::Asset::IBundleCollector {
public:
    void Collect(Framework::Asset::BundleRefDict&, Framework::Asset::AssetRefDict&) override {}
    void CollectAll(Framework::Asset::BundleRefDict&, Framework::Asset::AssetRefDict&) override {}
    void OnRefCountToZero(Framework::Asset::BundleRef* bundleRef) override {
        notices.push_back(bundleRef->BundleName());
    }
    void SetCachedBundleLifeCycle(float) override {}
    void SetCachedBundleLimit(std::int32_t) override {}
    std::vector<std::string> notices;
};

// The text of a loaded text asset, or "<none>".
inline std::string AssetText(const std::shared_ptr<Framework::Asset::IAssetRef>& ref) {
    auto text = ref ? std::dynamic_pointer_cast<Platform::TextAsset>(ref->AssetObject()) : nullptr;
    return text ? text->text() : "<none>";
}

inline CB::BundleBuildDescription BundleRefBuild() {
    CB::BundleBuildDescription d;
    const std::vector<std::uint8_t> texture = {2, 0, 1, 0, 255, 0, 0, 255, 0, 255, 0, 255};
    d.bundles = {
        {"ui", {{"Assets/UI/Login.txt", TextBytes("login")}}, {"common"}},
        {"common", {{"Assets/Common/Strings.txt", TextBytes("strings")}}, {}},
        {"a", {{"Assets/A.txt", TextBytes("a")}}, {"b"}},
        {"b", {{"Assets/B.txt", TextBytes("b")}}, {"a"}},
        {"tex",
         {{"Assets/Tex/Red.tex", texture, Platform::BundleFormat::kTexture2DAsset},
          {"Assets/Tex/Note.txt", TextBytes("note")},
          {"Assets/Tex/Click.wav", Platform::AudioClip::Encode(3, false, {1, 2, 3}),
           Platform::BundleFormat::kAudioClipAsset}},
         {}},
    };
    d.unloadableBundles = {"tex"};
    return d;
}

class BundleFixture : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        StartWith(BundleRefBuild());
        Framework::Asset::AssetBundleUtils::Init();
        ASSERT_TRUE(Framework::Asset::AssetBundleUtils::IsInited());
    }

public: // for the scripts of case tables
    // The bundle file opened in place from the built-in package.
    static std::shared_ptr<Platform::AssetBundle> Open(const std::string& name) {
        std::string file;
        std::uint64_t offset = 0;
        Core::FileSystem::InnerPackage::TryGetFileEntry(Framework::Asset::AssetBundleUtils::GetAssetBundlePath(name),
                                                        file, offset);
        return Platform::AssetBundle::LoadFromFile(file, offset);
    }

    std::shared_ptr<Framework::Asset::BundleRef> Make(const std::string& name, bool loaded = true) {
        const auto deps = Framework::Asset::AssetBundleUtils::GetDirectDependencies(name);
        const auto count = static_cast<std::int32_t>(deps ? deps->size() : 0);
        return loaded ? std::make_shared<Framework::Asset::BundleRef>(name, Open(name), &collector, count)
                      : std::make_shared<Framework::Asset::BundleRef>(name, &collector, count);
    }

    // An asset reference of `bundle` loaded synchronously.
    static std::shared_ptr<Framework::Asset::BundleAssetRef>
    Load(const std::shared_ptr<Framework::Asset::BundleRef>& bundle, const std::string& path) {
        const std::string key = Framework::Asset::CatalogueText::AssetKey(path);
        auto asset =
            std::make_shared<Framework::Asset::BundleAssetRef>(path, bundle->BundleName(), key, nullptr, bundle);
        bundle->LoadAssetRef(asset, path, key, std::nullopt);
        return asset;
    }

    void NextFrame() { engine->Step(0.02f); }

    RecordingCollector collector;
};

} // namespace Vorex::Testing::AssetTest
