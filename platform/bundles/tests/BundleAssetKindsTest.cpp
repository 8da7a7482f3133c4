// The structured asset kinds in real bundles written by the content builder from a bundle folder of JSON
// descriptions: templates (made in the template holder, copied with Instantiate, components through registered
// factories), scenes, sprites, atlases, materials, meshes, shaders and typed records; then every kind's data cut short
// or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/DataAsset.h"
#include "platform/bundles/SpriteAtlas.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Texture2DArray.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"

namespace {

using namespace Platform;
using Vorex::Tools::ContentBuilder::BundleBuilder;
using Bytes = std::vector<std::uint8_t>;

// A component of the tests' own, put into templates through a factory; `target` names another object.
class Label : public Behaviour {
public:
    std::string text;
    std::shared_ptr<SceneObject> target;
    // Counts Awake calls: 0 shows that a template's behaviour stays asleep, 1 that a copy or a
    // scene object woke exactly once.
    int awakes = 0;
    void Awake() override { ++awakes; }
    // Instantiate copies the component with its target still in the template; the remap swaps it
    // for the matching object of the copy.
    void RemapReferences(const ObjectRemap& remap) override { target = remap.Map(target); }
};

// A typed record of the tests' own: a list whose counts must not be negative.
struct BlockEntry {
    std::int32_t x = 0;
    std::int32_t count = 0;
    // The tuple lists the members the JSON reader fills. A member missing here would keep its
    // default whatever the text says.
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(BlockEntry, x), PLATFORM_JSON_FIELD(BlockEntry, count));
    }
};
struct BlockList {
    std::string name;
    // A default other than 0 lets a test tell a kept default from a zeroed member.
    std::int32_t total = 7;
    std::vector<BlockEntry> blocks;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(BlockList, name), PLATFORM_JSON_FIELD(BlockList, total),
                               PLATFORM_JSON_FIELD(BlockList, blocks));
    }
};
// Runs after the JSON has been read into the struct, for rules that types cannot express. It
// returns the first failure with its index, as in "blocks[1].count: must not be negative", or
// nothing when the record is good.
std::optional<std::string> CheckBlockList(const BlockList& list) {
    for (std::size_t i = 0; i < list.blocks.size(); ++i)
        if (list.blocks[i].count < 0)
            return "blocks[" + std::to_string(i) + "].count: must not be negative";
    return std::nullopt;
}

// Covers both ways to write a vector, an array and a text, an unregistered component type that
// must be skipped, and a target two levels down that can be found only after all the objects
// exist.
constexpr const char* kPanel = R"({
  "name": "Panel", "tag": "Menu", "layer": 5,
  "transform": {"fields": {"localPosition": [1, 2, 3], "localScale": "2,2,2"}},
  "components": [{"type": "Label", "fields": {"text": "Hello", "target": "Body/Button"}}, {"type": "Nope"}],
  "children": [{"name": "Body", "children": [{"name": "Button", "active": false}]}]
})";

class BundleAssetKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>(EngineOptions{});
        // Registered for each test again, because FreshProcess in TearDown empties the registry. A
        // Label record has to give both `text` and `target`.
        TemplateComponents::Register(
            "Label", [](SceneObject& o, const TemplateComponents::Fields& f, SceneObject& root) {
                auto label = o.AddComponent<Label>();
                label->text = *TemplateComponents::Find(f, "text");
                // The path starts below the record's root, not below the object that carries the
                // component. A path with no match leaves the target null.
                auto target = root.GetTransform()->Find(*TemplateComponents::Find(f, "target"));
                label->target = target ? target->GetSceneObject() : nullptr;
            });
        DataAssetTypes::RegisterRecord<BlockList>("BlockList", CheckBlockList);
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // The first folder of `relative` names the bundle and the rest is the asset's path. The asset
    // loads by its file name in lower case without ".json": "ui/Assets/UI/Icon.sprite.json"
    // becomes "icon.sprite" in bundle "ui".
    void Put(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = dir / ("src/" + relative);
        std::filesystem::create_directories(path.parent_path());
        FileSystem::WriteAllBytes(path, Bytes(text.begin(), text.end()));
    }
    // Builds the bundles of dir/src with the content builder and opens `bundle`.
    std::shared_ptr<AssetBundle> BuildAndOpen(const std::string& bundle) {
        // Reads, builds and writes everything under src on each call, so all Put calls have to
        // come first.
        BundleBuilder::WriteFolder(BundleBuilder::Build(BundleBuilder::ReadBundleFolder(dir / "src", "Android")),
                                   dir / "out", false);
        return AssetBundle::LoadFromFile(dir / ("out/" + bundle));
    }

    Vorex::Testing::TempFolder dir;
    std::unique_ptr<Engine> engine;
    LogCapture log;
};

// A factory's field naming another asset is answered from the bundle that builds the record, whatever its kind;
// a record built outside a bundle load has nothing to ask and says so.
TEST_F(BundleAssetKindsTest, AFactoryResolvesAnotherAssetOfTheBundleBeingLoaded) {
    std::vector<std::shared_ptr<Object>> resolved;
    TemplateComponents::Register("Icon", [&](SceneObject&, const TemplateComponents::Fields& f, SceneObject&) {
        // Null results are stored too, so the size of the vector counts the factory's calls and
        // the entry tells how each was answered.
        resolved.push_back(TemplateComponents::ResolveAsset<Sprite>(*TemplateComponents::Find(f, "sprite")));
    });
    Put("ui/Assets/UI/Icon.sprite.json", R"({"width": 8, "height": 4})");
    Put("ui/Assets/UI/Badge.template.json",
        R"({"name": "Badge", "components": [{"type": "Icon", "fields": {"sprite": "icon.sprite"}}]})");
    auto bundle = BuildAndOpen("ui");
    ASSERT_TRUE(bundle);
    ASSERT_TRUE(bundle->LoadAsset<SceneObject>("badge.template"));
    ASSERT_EQ(resolved.size(), 1u);
    ASSERT_TRUE(resolved[0]);
    EXPECT_EQ(resolved[0], bundle->LoadAsset("icon.sprite")) << "the bundle's own asset object";

    // Built by hand through the Build overload without a resolver, so the same factory now runs
    // with nothing to answer it: it gets null and the build goes on.
    BundleFormat::TemplateNode loose;
    loose.name = "Loose";
    loose.components.push_back({"Icon", {{"sprite", "icon.sprite"}}});
    SceneObject::BuildTemplate([&] { return TemplateComponents::Build(loose); });
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[1], nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Asset 'icon.sprite' named outside a bundle load: left empty"));
}

TEST_F(BundleAssetKindsTest, ATemplateStaysOutOfTheScenesAndItsCopiesComeAlive) {
    Put("ui/Assets/UI/Panel.template.json", kPanel);
    auto bundle = BuildAndOpen("ui");
    ASSERT_TRUE(bundle);
    // Loading makes the template in the holder, not in a scene, which is why the checks below find
    // it neither by name nor among the scene's roots.
    auto panel = bundle->LoadAsset<SceneObject>("panel.template");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsTemplate());
    EXPECT_FALSE(panel->ActiveInHierarchy());
    EXPECT_EQ(SceneObject::Find("Panel"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0);
    EXPECT_EQ(panel->GetTag(), "Menu");
    EXPECT_EQ(panel->GetLayer(), 5);
    EXPECT_EQ(panel->GetTransform()->GetLocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(panel->GetTransform()->GetLocalScale(), (Vector3{2, 2, 2}));
    auto label = panel->GetComponent<Label>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Hello");
    // Awake must wait for a copy; otherwise the template itself would act while the bundle loads.
    EXPECT_EQ(label->awakes, 0) << "no behaviour of a template runs";
    ASSERT_TRUE(label->target);
    EXPECT_EQ(label->target->GetName(), "Button");
    EXPECT_FALSE(label->target->ActiveSelf());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Unknown component type 'Nope' on 'Panel' skipped"));
    // A load with the matching type returns the object already made, not a second template.
    EXPECT_EQ(bundle->LoadAsset("panel.template", typeid(SceneObject)), panel);

    // The copy enters the active scene and wakes at once, taking the "(Clone)" suffix by which
    // Find sees it.
    auto copy = Object::Instantiate(panel);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(SceneObject::Find("Panel(Clone)"), copy);
    auto copied = copy->GetComponent<Label>();
    EXPECT_EQ(copied->awakes, 1);
    // Compares the root of the target's branch with the copy's own transform. Without
    // RemapReferences the target would still sit under the template.
    EXPECT_EQ(copied->target->GetTransform()->GetRoot(), copy->GetTransform()) << "references point into the copy";

    SceneManager::RegisterScene("Next", [](Scene&) {});
    // Loading another scene destroys the copy, which lived in the old one. The template belongs to
    // the bundle and goes only with Unload(true).
    SceneManager::LoadScene("Next");
    EXPECT_FALSE(panel->IsDestroyed()) << "scene loads leave templates";
    EXPECT_TRUE(copy->IsDestroyed());
    bundle->Unload(true);
    EXPECT_TRUE(panel->IsDestroyed());
}

TEST_F(BundleAssetKindsTest, SpritesAtlasesMaterialsAndMeshes) {
    Put("art/Assets/Art/Icon.sprite.json", R"({"width": 64, "height": 32})");
    Put("art/Assets/Art/Icons.spriteatlas.json",
        R"({"sprites": [{"name": "sword", "width": 16, "height": 16}, {"name": "shield", "width": 8, "height": 4}]})");
    Put("art/Assets/Art/Stone.mat.json", R"({"shader": "Lit", "renderQueue": 2450, "floats": {"_Gloss": 0.5},
        "colors": {"_Color": [1, 0, 0, 1]}, "vectors": {"_Wind": [1, 2, 3, 4]},
        "textures": {"_MainTex": "stone.texture", "_Detail": "none.texture"}, "keywords": ["FOG_ON"]})");
    Put("art/Assets/Art/Quad.mesh.json", R"({"vertices": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
        "uv": [[0,0],[1,0],[1,1],[0,1]], "triangles": [0,1,2,0,2,3]})");
    // The length is given because the data holds zero bytes: built from a plain C string, the text
    // would end at the first of them.
    Put("art/Assets/Art/Stone.texture", std::string("\x01\x00\x01\x00\xff\x00\x00\xff", 8));
    Put("art/Assets/Art/Moss.tex.json", R"({"width": 2, "height": 1, "pixels": [[0, 1, 0, 1], [1, 1, 1, 0]]})");
    // Raw bytes in the folder are text assets; the texture is given its kind by the description below.
    auto description = BundleBuilder::ReadBundleFolder(dir / "src", "Android");
    // The kind has to be changed between reading and building, since Build writes it into the
    // bundle. That is why this test runs the builder's steps itself instead of calling
    // BuildAndOpen, which would read the folder afresh.
    for (auto& a : description.bundles[0].assets)
        if (a.path.ends_with(".texture"))
            a.type = BundleFormat::kTexture2DAsset;
    BundleBuilder::WriteFolder(BundleBuilder::Build(description), dir / "out", false);
    auto bundle = AssetBundle::LoadFromFile(dir / "out/art");
    ASSERT_TRUE(bundle);

    auto sprite = bundle->LoadAsset<Sprite>("icon.sprite");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size().x, 64);
    EXPECT_EQ(sprite->Size().y, 32);
    auto atlas = bundle->LoadAsset<SpriteAtlas>("icons.spriteatlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->SpriteCount(), 2);
    EXPECT_EQ(atlas->GetSprite("shield")->Size().y, 4);

    auto material = bundle->LoadAsset<Material>("stone.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShaderName(), "Lit");
    EXPECT_EQ(material->GetRenderQueue(), 2450);
    EXPECT_EQ(material->GetFloat("_Gloss"), 0.5f);
    EXPECT_EQ(material->GetColor("_Color").r, 1.0f);
    EXPECT_EQ(material->GetVector("_Wind").w, 4.0f);
    EXPECT_TRUE(material->IsKeywordEnabled("FOG_ON"));
    // The material's slot holds the same object that a direct load returns, not a second texture.
    EXPECT_EQ(material->GetTexture("_MainTex"), bundle->LoadAsset("stone.texture"));
    // A missing texture costs a warning and an empty slot; the material itself still loads.
    EXPECT_EQ(material->GetTexture("_Detail"), nullptr);
    auto moss = bundle->LoadAsset<Texture2D>("moss.tex");
    ASSERT_TRUE(moss) << "a texture described as JSON";
    // Pixels are listed along the row, so the second one of the description is x 1, y 0.
    EXPECT_EQ(moss->GetPixel(0, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(moss->GetPixel(1, 0), (Color{1, 1, 1, 0}));
    EXPECT_TRUE(
        log.HasContaining(LogLevel::Warning, "Material stone.mat of asset bundle art: texture none.texture not found"));

    auto mesh = bundle->LoadAsset<Mesh>("quad.mesh");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->GetTriangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->GetUV()[2].x, 1.0f);
    EXPECT_TRUE(mesh->GetNormals().empty());
    // The mesh was already loaded above, and asking for it as a Material must still give null
    // rather than an object of the wrong class.
    EXPECT_EQ(bundle->LoadAsset("quad.mesh", typeid(Material)), nullptr) << "typed loads compare the kind";
}

// A texture array from its description: colour-fill and image slices, each level the 2 x 2 mean of the one above,
// the slices apart; a material's slot takes it like a texture.
TEST_F(BundleAssetKindsTest, ATextureArrayComesBackWithItsSlicesAndLevels) {
    // A 2 x 2 array with a full chain has two levels, 2 x 2 and 1 x 1. Slice 0 is a plain fill and
    // slice 1 a black and white checker, so values that leak from one slice into the other show
    // up.
    Put("art/Assets/Art/Layers.texarray.json", R"({"width": 2, "height": 2, "mipChain": true, "slices": [
        {"fill": [1, 0, 0, 1]},
        {"pixels": [[0, 0, 0, 1], [1, 1, 1, 1], [1, 1, 1, 1], [0, 0, 0, 1]]}]})");
    Put("art/Assets/Art/Flat.texarray.json", R"({"width": 4, "height": 1, "slices": [{"fill": [0, 0, 1, 1]}]})");
    Put("art/Assets/Art/Splat.mat.json", R"({"shader": "Terrain", "textures": {"_TexArray": "layers.texarray"}})");
    auto bundle = BuildAndOpen("art");
    ASSERT_TRUE(bundle);

    auto layers = bundle->LoadAsset<Texture2DArray>("layers.texarray");
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->Width(), 2);
    EXPECT_EQ(layers->Depth(), 2);
    EXPECT_EQ(layers->Format(), TextureFormat::RGBA32);
    ASSERT_EQ(layers->MipCount(), 2);
    // The arguments are x, y, slice and level, the level being optional as in the `flat` check
    // below.
    EXPECT_EQ(layers->GetPixel(1, 1, 0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(layers->GetPixel(0, 0, 0, 1), (Color{1, 0, 0, 1})) << "a fill is the same colour at every level";
    EXPECT_EQ(layers->GetPixel(1, 0, 1, 0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(layers->GetPixel(1, 1, 1, 0), (Color{0, 0, 0, 1}));
    // The mean rounds to nearest in bytes: (0 + 255 + 255 + 0 + 2) / 4 = 128.
    EXPECT_NEAR(layers->GetPixel(0, 0, 1, 1).r, 128.0f / 255.0f, 1e-6f) << "the mean of two black and two white";
    auto flat = bundle->LoadAsset<Texture2DArray>("flat.texarray");
    ASSERT_TRUE(flat);
    // A full chain for 4 x 1 would be three levels (4, 2 and 1 wide), so 1 shows that none was
    // made.
    EXPECT_EQ(flat->MipCount(), 1) << "no chain unless asked for";
    EXPECT_EQ(flat->GetPixel(3, 0, 0), (Color{0, 0, 1, 1}));

    auto material = bundle->LoadAsset<Material>("splat.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetTexture("_TexArray"), layers);
}

// A texture description with "mipChain" keeps the levels it stores: one, or the full chain of 2 x 2 means; one
// without it is the headerless form byte for byte and loads as before, with the full chain of blank levels.
TEST_F(BundleAssetKindsTest, ATextureKeepsTheLevelsItStores) {
    // Fifteen equal texels and a different last one: averaging would blend the odd id with its
    // neighbours, and a wrong row order would move it away from (3, 3).
    Put("art/Assets/Art/Ids.tex.json", R"({"width": 4, "height": 4, "mipChain": false,
        "pixels": [[0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1],
                   [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1],
                   [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1], [0.2, 0.4, 0, 1],
                   [0.6, 0.4, 0, 1]]})");
    // A 4 x 2 image gives levels of 4 x 2, 2 x 1 and 1 x 1. The left half is a checker; the right
    // half is red with one transparent texel, so colour and alpha are averaged apart.
    Put("art/Assets/Art/Chain.tex.json", R"({"width": 4, "height": 2, "mipChain": true, "pixels": [
        [0, 0, 0, 1], [1, 1, 1, 1], [1, 0, 0, 1], [1, 0, 0, 1],
        [1, 1, 1, 1], [0, 0, 0, 1], [1, 0, 0, 1], [1, 0, 0, 0]]})");
    Put("art/Assets/Art/Plain.tex.json", R"({"width": 2, "height": 1, "pixels": [[0, 1, 0, 1], [1, 1, 1, 0]]})");
    const auto description = BundleBuilder::ReadBundleFolder(dir / "src", "Android");
    const auto& assets = description.bundles[0].assets;
    const auto plainBytes =
        std::find_if(assets.begin(), assets.end(), [](const auto& a) { return a.path.ends_with("Plain.tex"); });
    ASSERT_NE(plainBytes, assets.end());
    EXPECT_EQ(plainBytes->bytes, (Bytes{2, 0, 1, 0, 0, 255, 0, 255, 255, 255, 255, 0})) << "the headerless form";
    auto bundle = BuildAndOpen("art");
    ASSERT_TRUE(bundle);

    auto ids = bundle->LoadAsset<Texture2D>("ids.tex");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->MipCount(), 1) << "an id map is not averaged into smaller levels";
    EXPECT_EQ(ids->Format(), TextureFormat::RGBA32);
    // The channels are stored as bytes: 0.2 x 255 = 51 and 0.4 x 255 = 102. The values come back
    // exact because both products are whole numbers.
    EXPECT_EQ(ids->GetPixel(0, 0), (Color{51 / 255.0f, 102 / 255.0f, 0, 1}));
    EXPECT_EQ(ids->GetPixel(3, 3), (Color{153 / 255.0f, 102 / 255.0f, 0, 1})) << "the last texel, row 3";

    auto chain = bundle->LoadAsset<Texture2D>("chain.tex");
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->MipCount(), 3);
    // Row 1 starts at entry 4 of the list, so (1, 1) is entry 5, a black one.
    EXPECT_EQ(chain->GetPixel(1, 1), (Color{0, 0, 0, 1}));
    const auto half = chain->GetMipData(1), last = chain->GetMipData(2);
    ASSERT_EQ(half.size(), 2u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(half[0].r, 128.0f / 255.0f, 1e-6f) << "the mean of two black and two white";
    // All four texels of the right block are full red, so the red mean stays 1 even though one of
    // them is transparent: colours are not weighted by alpha.
    EXPECT_EQ(half[1].r, 1.0f);
    EXPECT_NEAR(half[1].a, 191.0f / 255.0f, 1e-6f) << "(3 x 255 + 0 + 2) / 4";
    // The red values above are 128 and 255, and (128 + 255 + 1) / 2 = 192.
    EXPECT_NEAR(last[0].r, (128.0f + 255.0f + 1) / 2 / 255.0f, 1e-6f) << "the 1 x 1 level from the 2 x 1 above";

    auto plain = bundle->LoadAsset<Texture2D>("plain.tex");
    ASSERT_TRUE(plain);
    // A 2 x 1 texture has two levels in its full chain. Only the first is stored in this form, so
    // the second exists but is blank, not a mean.
    EXPECT_EQ(plain->MipCount(), FullMipCount(2, 1));
    EXPECT_EQ(plain->GetPixel(1, 0), (Color{1, 1, 1, 0}));
    EXPECT_EQ(plain->GetMipData(1)[0], Color::Clear());
}

// A texture array description that does not hold is refused naming the file and the field at fault.
TEST_F(BundleAssetKindsTest, AMalformedTextureArrayNamesItsField) {
    // In order: a zero width, no slices, one pixel where four are needed, a fill of three numbers
    // instead of four, and a slice with neither known key. Faults inside a slice must be reported
    // with the slice's index, counted from 0.
    const std::pair<const char*, const char*> kBroken[] = {
        {R"({"width": 0, "height": 2, "slices": [{"fill": [0, 0, 0, 1]}]})", "\"width\""},
        {R"({"width": 2, "height": 2, "slices": []})", "\"slices\""},
        {R"({"width": 2, "height": 2, "slices": [{"fill": [0, 0, 0, 1]}, {"pixels": [[0, 0, 0, 1]]}]})", "slices[1]"},
        {R"({"width": 1, "height": 1, "slices": [{"fill": [0, 0, 1]}]})", "slices[0]"},
        {R"({"width": 1, "height": 1, "slices": [{"colour": [0, 0, 0, 1]}]})", "slices[0]"},
    };
    for (const auto& [text, field] : kBroken) {
        std::filesystem::remove_all(dir / "src");
        Put("art/Assets/Art/Bad.texarray.json", text);
        try {
            BundleBuilder::ReadBundleFolder(dir / "src", "Android");
            // Reached only if the reader accepted the description, since a refusal throws on the
            // line above.
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            // The message has to give the source file's name with ".json", as the author of the
            // content sees it.
            EXPECT_NE(what.find("Bad.texarray.json"), std::string::npos) << what;
            EXPECT_NE(what.find(field), std::string::npos) << what;
        }
    }
}

// A shader's passes are the build's kernels found by name: the engine's own, or one registered by the game's code.
// A name with no kernel refuses the whole shader with the name in the reason.
TEST_F(BundleAssetKindsTest, AShaderRunsTheKernelsItsPassesName) {
    // Must come before the load below, because pass names are looked up when the shader is made.
    // The kernel inverts the colour and keeps the alpha.
    Shader::RegisterPassKernel("Test/Invert", [](const Texture2D& source, Texture2D& target, const Material&) {
        const Color c = source.GetPixel(0, 0);
        target.SetPixel(0, 0, {1 - c.r, 1 - c.g, 1 - c.b, c.a});
    });
    Put("fx/Assets/Fx/Blur.shader.json",
        R"({"name": "Hidden/Blur", "passes": ["Blur/Resample", "Blur/Horizontal", "Test/Invert"]})");
    // The first name is a known kernel and the second is not, which shows that one missing pass
    // refuses the shader instead of shortening it.
    Put("fx/Assets/Fx/Broken.shader.json", R"({"name": "Hidden/Broken", "passes": ["Blur/Resample", "Nowhere"]})");
    auto bundle = BuildAndOpen("fx");
    ASSERT_TRUE(bundle);
    auto shader = bundle->LoadAsset<Shader>("blur.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetName(), "Hidden/Blur");
    ASSERT_EQ(shader->PassCount(), 3);
    Texture2D source(1, 1), target(1, 1);
    source.SetPixel(0, 0, {0.25f, 0.5f, 1, 1});
    // Passes keep the order of the description, so index 2 is the test's own kernel: red 0.25
    // becomes 1 - 0.25 = 0.75.
    shader->Pass(2)(source, target, Material());
    EXPECT_FLOAT_EQ(target.GetPixel(0, 0).r, 0.75f);
    shader->Pass(0)(source, target, Material());
    EXPECT_FLOAT_EQ(target.GetPixel(0, 0).g, 0.5f) << "the engine's resample of a single texel";

    EXPECT_EQ(bundle->LoadAsset("broken.shader"), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(Shader::kUnknownPassKernel) + "Nowhere"));
}

TEST_F(BundleAssetKindsTest, ASceneBundleListsItsScenesAndBuildsTheirObjects) {
    Put("level/Assets/Scenes/Login.scene.json",
        R"({"roots": [{"name": "Camera"}, {"name": "World", "components": [{"type": "Label",
            "fields": {"text": "w", "target": "Ground"}}], "children": [{"name": "Ground"}]}]})");
    Put("level/Assets/Scenes/Hall.scene.json", R"({"roots": []})");
    auto bundle = BuildAndOpen("level");
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->IsStreamedSceneAssetBundle());
    // The paths come back sorted, in full and in their own spelling, Hall before Login although
    // Login was put first. BuildScene takes these paths, unlike the short lower-case names of
    // assets.
    EXPECT_EQ(bundle->GetAllScenePaths(),
              (std::vector<std::string>{"Assets/Scenes/Hall.scene", "Assets/Scenes/Login.scene"}));
    EXPECT_TRUE(bundle->GetAllAssetNames().empty()) << "a scene bundle holds no assets";
    EXPECT_EQ(bundle->LoadAsset("Assets/Scenes/Login.scene"), nullptr);

    std::vector<std::shared_ptr<SceneObject>> roots;
    // The objects are built inside the scene's builder, where new objects go into the scene being
    // made. The scene is registered under a name of the test's choosing; the bundle's path appears
    // only in the BuildScene call.
    SceneManager::RegisterScene("Login", [&](Scene&) { roots = *bundle->BuildScene("Assets/Scenes/Login.scene"); });
    Scene* scene = SceneManager::LoadScene("Login");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(&roots[1]->GetScene(), scene);
    EXPECT_EQ(scene->RootCount(), 2);
    EXPECT_TRUE(roots[1]->ActiveInHierarchy());
    // A scene's behaviours wake when the scene loads, with no Instantiate, while the same
    // component in a template stays at 0.
    EXPECT_EQ(roots[1]->GetComponent<Label>()->awakes, 1);
    EXPECT_EQ(roots[1]->GetComponent<Label>()->target->GetName(), "Ground");

    // An unknown path gives an empty optional, which differs from the empty list of a scene
    // without roots such as Hall.
    EXPECT_FALSE(bundle->BuildScene("Assets/Scenes/None.scene"));
    EXPECT_TRUE(
        log.HasContaining(LogLevel::Error, "Unable to load asset Assets/Scenes/None.scene of asset bundle level"));
}

TEST_F(BundleAssetKindsTest, ADescriptionThatIsNotItsKindNamesTheFile) {
    // In order: a template without a name, a record that is an array instead of an object, a
    // record without its type, and one pixel where 2 x 2 needs four.
    const std::pair<const char*, const char*> kBroken[] = {
        {"Assets/UI/Broken.template.json", R"({"tag": "no name"})"},
        {"Assets/UI/Broken.data.json", R"({"recordType": "BlockList", "record": [1, 2]})"},
        {"Assets/UI/Untyped.data.json", R"({"record": {}})"},
        {"Assets/UI/Short.tex.json", R"({"width": 2, "height": 2, "pixels": [[0, 0, 0, 1]]})"},
    };
    for (const auto& [file, text] : kBroken) {
        // The cases use different file names, so a broken file left by an earlier case would still
        // be read and could be reported in place of this one.
        std::filesystem::remove_all(dir / "src");
        Put(std::string("ui/") + file, text);
        EXPECT_THROW(
            {
                try {
                    BundleBuilder::ReadBundleFolder(dir / "src", "Android");
                } catch (const std::invalid_argument& e) {
                    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
                    // The inner catch checks the message; throwing again lets EXPECT_THROW see the
                    // exception and check its type.
                    throw;
                }
            },
            std::invalid_argument);
    }
}

// Mesh filters, renderers and level groups come from the platform's own factories: assets resolved from the bundle,
// a renderer's own material instances, levels naming renderers of objects built after the group's; a copy's group
// points at the copy's renderers. Bad values are logged and skipped.
TEST_F(BundleAssetKindsTest, RenderComponentsOfATemplateComeWithTheirAssetsAndLevels) {
    Put("world/Assets/W/Leaf.mat.json", R"({"shader": "Standard"})");
    Put("world/Assets/W/Bark.mat.json", R"({"shader": "Standard"})");
    Put("world/Assets/W/Tri.mesh.json", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,1,2]})");
    // The levels text separates levels with ';', a height from its paths with ':' and paths with
    // ','. The group sits on the root, whose components are made before those of L0 and L1, so its
    // renderers can be looked up only in a deferred step. Numbers and arrays of the JSON reach the
    // factories as text.
    Put("world/Assets/W/Tree.template.json", R"({"name": "Tree",
      "components": [{"type": "LODGroup", "fields": {"size": 4, "localReferencePoint": [0, 2, 0],
                                                      "lods": "0.5:L0;0.1:L1,Nowhere"}}],
      "children": [
        {"name": "L0", "components": [{"type": "MeshFilter", "fields": {"mesh": "tri.mesh"}},
          {"type": "MeshRenderer", "fields": {"materials": "leaf.mat, bark.mat", "ownMaterials": "true",
            "shadowCastingMode": 3, "lightmapIndex": 200, "lightmapScaleOffset": [0.5, 0.5, 0.25, 0],
            "lightProbeUsage": 4, "bounds": [0, 1, 0, 2, 2, 2], "receiveShadows": "maybe"}}]},
        {"name": "L1", "components": [{"type": "MeshRenderer", "fields": {"materials": "bark.mat",
            "lightProbeUsage": 3}}]}]})");
    auto bundle = BuildAndOpen("world");
    ASSERT_TRUE(bundle);
    auto tree = bundle->LoadAsset<SceneObject>("tree.template");
    ASSERT_TRUE(tree);
    auto group = tree->GetComponent<LODGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetSize(), 4);
    EXPECT_EQ(group->GetLocalReferencePoint(), (Vector3{0, 2, 0}));
    // The bad path "Nowhere" does not cost the second level: the level stays and keeps the
    // renderers that were found.
    ASSERT_EQ(group->GetLODCount(), 2);
    auto l0 = tree->GetTransform()->Find("L0")->GetSceneObject();
    auto l1 = tree->GetTransform()->Find("L1")->GetSceneObject();
    EXPECT_EQ(group->GetLODs()[0].screenRelativeTransitionHeight, 0.5f);
    EXPECT_EQ(group->GetLODs()[0].renderers, (std::vector<std::shared_ptr<Renderer>>{l0->GetComponent<Renderer>()}));
    // Comparing the whole list also shows that "Nowhere" left no null entry behind.
    EXPECT_EQ(group->GetLODs()[1].renderers, (std::vector<std::shared_ptr<Renderer>>{l1->GetComponent<Renderer>()}));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "LODGroup of 'Tree': no renderer at 'Nowhere'"));

    EXPECT_EQ(l0->GetComponent<MeshFilter>()->GetSharedMesh(), bundle->LoadAsset("tri.mesh"));
    EXPECT_EQ(l0->GetComponent<MeshFilter>()->GetSharedMesh()->VertexCount(), 3);
    auto renderer = l0->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    // With "ownMaterials" the renderer gets its own copies, so a change on this object does not
    // reach the bundle's material. L1 leaves the field out and holds the bundle's material itself.
    EXPECT_NE(renderer->GetSharedMaterials()[0], bundle->LoadAsset("leaf.mat")) << "its own instance";
    EXPECT_EQ(renderer->GetSharedMaterials()[1]->GetName(), "bark.mat (Instance)");
    EXPECT_EQ(renderer->GetShadowCastingMode(), ShadowCastingMode::ShadowsOnly);
    EXPECT_EQ(renderer->GetLightmapIndex(), 200) << "indices past 255 are not cut to 8 bits";
    EXPECT_EQ(renderer->GetLightmapScaleOffset(), (Vector4{0.5f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(renderer->GetLightProbeUsage(), LightProbeUsage::CustomProvided);
    // The last three of the six numbers are the extents as they stand, not a full size to be
    // halved.
    EXPECT_EQ(renderer->GetBounds().extents, (Vector3{2, 2, 2}));
    EXPECT_TRUE(renderer->ReceiveShadows()) << "a bad value leaves the default";
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Bad field 'receiveShadows' = 'maybe' on 'L0' skipped"));
    auto shared = l1->GetComponent<MeshRenderer>();
    EXPECT_EQ(shared->GetSharedMaterial(), bundle->LoadAsset("bark.mat")) << "shared unless asked";
    EXPECT_EQ(shared->GetLightProbeUsage(), LightProbeUsage::BlendProbes);
    // The accepted values have a gap: 4 is taken on L0, while 3 is refused here and leaves the
    // default, BlendProbes. A plain range test would let the 3 through.
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Bad field 'lightProbeUsage' = '3' on 'L1' skipped"));

    auto copy = Object::Instantiate(tree);
    auto copied = copy->GetComponent<LODGroup>();
    // The group stores references to renderers, so a copy has to remap them; otherwise the copy's
    // group would switch the template's renderers.
    EXPECT_EQ(copied->GetLODs()[0].renderers[0],
              copy->GetTransform()->Find("L0")->GetSceneObject()->GetComponent<Renderer>());
}

// The builder stores the record with its field names; the registered type makes it at load, defaults kept for
// members the text leaves out, members it does not describe ignored.
TEST_F(BundleAssetKindsTest, ATypedRecordIsMadeByItsRegisteredType) {
    // Leaves out `total` and the second block's `count`, and adds a member that the type does not
    // have.
    Put("world/Assets/W/Blocks.data.json", R"({"recordType": "BlockList", "record":
        {"name": "W", "blocks": [{"x": 1, "count": 2}, {"x": -3}], "unknown": true}})");
    auto bundle = BuildAndOpen("world");
    ASSERT_TRUE(bundle);
    auto asset = bundle->LoadAsset<RecordAsset<BlockList>>("blocks.data");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->RecordType(), "BlockList");
    EXPECT_EQ(asset->GetName(), "blocks.data");
    const BlockList& list = asset->record;
    EXPECT_EQ(list.name, "W");
    // The text has no "total", so the struct's own default stays.
    EXPECT_EQ(list.total, 7);
    ASSERT_EQ(list.blocks.size(), 2u);
    EXPECT_EQ(list.blocks[0].count, 2);
    EXPECT_EQ(list.blocks[1].x, -3);
    // The missing count stays 0, which the check accepts because it refuses only negative values.
    EXPECT_EQ(list.blocks[1].count, 0);
    EXPECT_EQ(bundle->LoadAsset("blocks.data"), asset) << "one object per asset";
    // The typed load compares the record type as well, since RecordAsset of another struct is
    // another class.
    EXPECT_EQ(bundle->LoadAsset("blocks.data", typeid(RecordAsset<BlockEntry>)), nullptr) << "another record type";
    // Neither the unknown member nor the load with the wrong record type counts as an error, so
    // nothing may have been logged.
    EXPECT_TRUE(log.Entries().empty());
}

// A record of bad shape is refused whole, naming the asset, the bundle, the record type and the field; the
// bundle's other assets still load.
TEST_F(BundleAssetKindsTest, ARecordOfBadShapeIsRefusedNamingItsField) {
    // The rows fail at different stages: a number given as text; 1e12, far above the int32 limit
    // of 2147483647; a negative count, which has the right type and is refused only by
    // CheckBlockList; and a type that nobody registered. The builder accepts all four, so the
    // refusal comes at load.
    const std::pair<const char*, const char*> kBad[] = {
        {R"({"recordType": "BlockList", "record": {"blocks": [{"x": 1}, {"count": "3"}]}})",
         "record BlockList of bad shape: JSON member 'blocks[1].count' must be an integer"},
        {R"({"recordType": "BlockList", "record": {"total": 1e12}})", "JSON member 'total' must be an integer"},
        {R"({"recordType": "BlockList", "record": {"blocks": [{"count": 1}, {"count": -2}]}})",
         "record BlockList of bad shape: blocks[1].count: must not be negative"},
        {R"({"recordType": "Nobody", "record": {}})", "record type 'Nobody' is not registered"},
    };
    int n = 0;
    for (const auto& [text, reason] : kBad)
        Put("world/Assets/W/Bad" + std::to_string(n++) + ".data.json", text);
    Put("world/Assets/W/Good.data.json", R"({"recordType": "BlockList", "record": {"name": "ok"}})");
    auto bundle = BuildAndOpen("world");
    ASSERT_TRUE(bundle);
    // Starts again from 0 so that the names match the files put above: row 0 is "bad0.data".
    n = 0;
    for (const auto& [text, reason] : kBad) {
        const std::string name = "bad" + std::to_string(n++) + ".data";
        // Cleared for each record, or a reason logged for an earlier one could satisfy this check.
        log.Clear();
        EXPECT_EQ(bundle->LoadAsset(name), nullptr) << name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Unable to load asset " + name + " of asset bundle world: "))
            << name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, reason)) << name;
    }
    auto good = bundle->LoadAsset<RecordAsset<BlockList>>("good.data");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->record.name, "ok");
}

// Each kind's valid bytes, cut at every length and with a byte changed; the bundle around them stays valid.
struct KindCase : Vorex::Testing::NamedCase {
    // A pointer to one of the BundleFormat kind names; comparisons below go through std::string so
    // that the text is compared, not the address.
    const char* type;
    Bytes bytes;
};

// Makes a chain, one child per node, so Deep(3) holds four nodes and Deep(0) just one.
BundleFormat::TemplateNode Deep(int depth) {
    BundleFormat::TemplateNode node;
    node.name = "n";
    if (depth > 0)
        node.children.push_back(Deep(depth - 1));
    return node;
}

// These bytes must load when intact, so the record type and kernel names have to exist in the test
// process. Texel data is sized by its levels: the 2 x 1 array has 2 + 1 texels per slice, times 2
// slices and 4 bytes, 24 in all; the single texture needs 12.
const KindCase kKinds[] = {
    {{"Template"}, BundleFormat::kTemplateAsset, BundleFormat::WriteTemplate(Deep(3))},
    {{"Scene"}, BundleFormat::kSceneAsset, BundleFormat::WriteScene({Deep(2), Deep(1)})},
    {{"Sprite"}, BundleFormat::kSpriteAsset, BundleFormat::WriteSprite({"", 3, 4})},
    {{"Atlas"}, BundleFormat::kSpriteAtlasAsset, BundleFormat::WriteSpriteAtlas({{"a", 1, 2}, {"b", 3, 4}})},
    {{"Material"},
     BundleFormat::kMaterialAsset,
     BundleFormat::WriteMaterial({"S", 1, {{"f", 1}}, {{"c", {1, 1, 1, 1}}}, {}, {}, {"K"}})},
    {{"Mesh"},
     BundleFormat::kMeshAsset,
     BundleFormat::WriteMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}})},
    {{"Shader"}, BundleFormat::kShaderAsset, BundleFormat::WriteShader({"S", {"Blur/Resample", "Blur/Vertical"}})},
    {{"Data"}, BundleFormat::kDataAsset, BundleFormat::WriteDataRecord({"BlockList", R"({"name":"a"})"})},
    {{"TextureArray"},
     BundleFormat::kTexture2DArrayAsset,
     BundleFormat::WriteTextureArray({2, 1, 2, 2, Bytes((2 * 1 + 1 * 1) * 2 * 4, 7)})},
    {{"TextureWithLevels"},
     BundleFormat::kTexture2DAsset,
     BundleFormat::WriteTextureWithLevels({2, 1, 1, 2, Bytes((2 * 1 + 1 * 1) * 4, 7)})},
};

class DamagedKind : public BundleAssetKindsTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // The asset (or scene) made from `bytes` in a fresh bundle; none when it was refused.
    bool Loads(const Bytes& bytes) {
        // Each call gets a new file name, so a bundle is never opened over the file of an earlier
        // one.
        const std::string path = dir / ("b" + std::to_string(++count));
        FileSystem::WriteAllBytes(
            path, BundleFormat::Write(path.substr(path.rfind('/') + 1), {{"asset", GetParam().type, bytes}}));
        auto bundle = AssetBundle::LoadFromFile(path);
        // The container is valid even when the asset is not, so a failure here points at the
        // test's own wrapping. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_TRUE(bundle);
        // Scenes are not served by LoadAsset, so they are tried through BuildScene, whose empty
        // optional means refused.
        const bool loaded = GetParam().type == std::string(BundleFormat::kSceneAsset)
                                ? bundle->BuildScene("asset").has_value()
                                : bundle->LoadAsset("asset") != nullptr;
        bundle->Unload(true);
        return loaded;
    }
    int count = 0;
};

TEST_P(DamagedKind, IsRefusedWithItsReasonAtEveryCut) {
    const Bytes& valid = GetParam().bytes;
    // The intact bytes must load first; without that, the refusals below could come from a case
    // that was never valid.
    ASSERT_TRUE(Loads(valid));
    // Stops one short of the full size, so every cut misses at least the last byte. Cut 0 is the
    // empty asset.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        log.Clear();
        EXPECT_FALSE(Loads(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)))) << "cut " << cut;
        // A texture's bytes short of its magic are read as the headerless form, which gives its own reason.
        const bool headerless = GetParam().type == std::string(BundleFormat::kTexture2DAsset) && cut < 4;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error,
                                      headerless ? BundleFormat::kAssetOutOfRange : BundleFormat::kDamagedAsset))
            << "cut " << cut;
    }
    Bytes wrongMagic = valid;
    // Flipping all the bits of the first byte makes sure that it differs from the original,
    // whatever that was.
    wrongMagic[0] ^= 0xFF;
    EXPECT_FALSE(Loads(wrongMagic));
    // One extra byte after valid data must be refused too: a parser has to end exactly at the end
    // of its bytes.
    Bytes trailing = valid;
    trailing.push_back(0);
    EXPECT_FALSE(Loads(trailing));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedKind, ::testing::ValuesIn(kKinds), Vorex::Testing::CaseName{});

TEST(BundleAssetFormat, HostileCountsAndIndicesAreRefused) {
    std::string error;
    // Nesting past the limit (a hostile record would otherwise run the parser's stack out).
    EXPECT_TRUE(BundleFormat::ParseTemplate(BundleFormat::WriteTemplate(Deep(BundleFormat::kMaxTemplateDepth)), error));
    // The limit itself is allowed and one more is not. The writer accepts both depths, so it is
    // the parser that refuses.
    EXPECT_FALSE(
        BundleFormat::ParseTemplate(BundleFormat::WriteTemplate(Deep(BundleFormat::kMaxTemplateDepth + 1)), error));
    // A mesh index past the vertices, and a count larger than the bytes could hold.
    Bytes mesh = BundleFormat::WriteMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}});
    // The last four bytes are the final triangle index, low byte first, so 2 becomes 3. With three
    // vertices the highest valid index is 2.
    mesh[mesh.size() - 4] = 3;
    EXPECT_FALSE(BundleFormat::ParseMesh(mesh, error));
    Bytes atlas = BundleFormat::WriteSpriteAtlas({{"a", 1, 2}});
    // Bytes 4 to 7 hold the sprite count, low byte first, and now claim 0x7FFFFFFF sprites. The
    // count has to be refused against the bytes left, before anything is allocated for it.
    atlas[4] = 0xFF, atlas[5] = 0xFF, atlas[6] = 0xFF, atlas[7] = 0x7F;
    EXPECT_FALSE(BundleFormat::ParseSpriteAtlas(atlas, error));
    EXPECT_EQ(error, BundleFormat::kDamagedAsset);
    // The writer checks as well: index 1 with a single vertex here, and two entries of a
    // per-vertex list for one vertex on the next line.
    EXPECT_THROW(BundleFormat::WriteMesh({{{0, 0, 0}}, {}, {}, {0, 0, 1}}), std::invalid_argument);
    EXPECT_THROW(BundleFormat::WriteMesh({{{0, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}, {}, {}}), std::invalid_argument);
    // A texture array's levels past its full chain, or sizes its bytes do not fill (never sized from the header).
    const Bytes array = BundleFormat::WriteTextureArray({2, 1, 1, 1, Bytes(8, 0)});
    Bytes deep = array, wide = array;
    // Claims three levels, while the full chain of a 2 x 1 texture has two.
    deep[10] = 3;
    // Sets width and slice count to 65535 each. At four bytes per texel that is over 17 billion
    // bytes against the 8 present, more than 32 bits can count, so the size has to be worked out
    // in a wider type.
    wide[4] = 0xFF, wide[5] = 0xFF, wide[8] = 0xFF, wide[9] = 0xFF;
    EXPECT_TRUE(BundleFormat::ParseTextureArray(array, error));
    EXPECT_FALSE(BundleFormat::ParseTextureArray(deep, error));
    EXPECT_FALSE(BundleFormat::ParseTextureArray(wide, error));
    // Three levels are one more than 2 x 1 allows. The next line gives 8 bytes where one 2 x 2
    // level needs 16.
    EXPECT_THROW(BundleFormat::WriteTextureArray({2, 1, 1, 3, Bytes(12, 0)}), std::invalid_argument);
    EXPECT_THROW(BundleFormat::WriteTextureArray({2, 2, 1, 1, Bytes(8, 0)}), std::invalid_argument);
    // A texture's stored levels come back as written, one or the full chain; past the chain, or an array's bytes,
    // are refused, and the writer holds one slice only.
    for (const BundleFormat::TextureArrayData& texture :
         {BundleFormat::TextureArrayData{3, 2, 1, 1, Bytes(3 * 2 * 4, 9)},
          BundleFormat::TextureArrayData{3, 2, 1, 2, Bytes((3 * 2 + 1 * 1) * 4, 9)}}) {
        // A 3 x 2 texture halves to 1 x 1, so its full chain is two levels and 7 texels, 28 bytes.
        const auto again = BundleFormat::ParseTextureWithLevels(BundleFormat::WriteTextureWithLevels(texture), error);
        ASSERT_TRUE(again) << texture.mipCount;
        // Comparing tuples covers the sizes, the level count and the texel bytes in one check.
        EXPECT_EQ(std::tie(again->width, again->height, again->depth, again->mipCount, again->rgba),
                  std::tie(texture.width, texture.height, texture.depth, texture.mipCount, texture.rgba));
    }
    Bytes deepTexture = BundleFormat::WriteTextureWithLevels({2, 1, 1, 1, Bytes(8, 0)});
    // The level count sits at byte 8 here, not at 10 as in the array form, because this form
    // stores no slice count.
    deepTexture[8] = 3;
    EXPECT_FALSE(BundleFormat::ParseTextureWithLevels(deepTexture, error));
    EXPECT_FALSE(BundleFormat::ParseTextureWithLevels(array, error));
    EXPECT_FALSE(BundleFormat::IsTextureWithLevels(array));
    // The 16 bytes fit two slices of 2 x 1 exactly, so the slice count is the only thing left to
    // refuse.
    EXPECT_THROW(BundleFormat::WriteTextureWithLevels({2, 1, 2, 1, Bytes(16, 0)}), std::invalid_argument);
}

} // namespace
