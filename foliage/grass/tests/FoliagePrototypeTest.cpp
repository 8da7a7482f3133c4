/*
 * Builds small models in memory, wraps them in layers and prototypes, and checks what Refresh
 * takes from them: the mesh, material and hash of each level, or the logged error when a part is
 * missing. The same prototypes then go through FoliageMagic::SetPrototypes, which shows how a
 * component accepts, rejects and replaces its list. The later tests use no fixture and need no
 * models: they check the name hash, the packed tier heights and the JSON readers for both record
 * kinds, including which field a refused record names.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/grass/FoliagePrototype.h"
#include "foliage/grass/tests/EngineTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Platform::LogLevel;
using Platform::SceneObject;

// Part and Layer split the setup in two: Part hangs children on a model, Layer makes the record
// through which a prototype reaches that model. The tests finish the children and any level group
// before Refresh, since the checks read what Refresh collected.
class FoliagePrototypeTest : public EngineTest {
protected:
    // A child of `parent` with a renderer and/or a filter; each gets its own mesh and material.
    std::shared_ptr<Platform::MeshRenderer> Part(const std::shared_ptr<SceneObject>& parent, const std::string& name,
                                                 bool renderer = true, bool filter = true) {
        auto child = SceneObject::Create(name);
        child->GetTransform()->SetParent(parent->GetTransform());
        std::shared_ptr<Platform::MeshRenderer> r;
        if (renderer) {
            r = child->AddComponent<Platform::MeshRenderer>();
            r->SetSharedMaterial(std::make_shared<Platform::Material>("Grass", name + "-mat"));
            // The 0.5 is the value the first test reads back as extents.x.
            r->SetBounds({{0, 0, 0}, {0.5f, 1, 0.25f}});
        }
        if (filter) {
            auto mesh = std::make_shared<Platform::Mesh>(name + "-mesh");
            mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            child->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
        }
        // Null when no renderer was asked for, so a caller that passes renderer = false must not
        // use the result.
        return r;
    }
    std::shared_ptr<FoliageLayer> Layer(std::shared_ptr<SceneObject> model, std::int32_t perUnit = 8) {
        auto layer = std::make_shared<FoliageLayer>();
        layer->m_Asset = std::move(model);
        layer->m_PerUnitNum = perUnit;
        return layer;
    }
};

TEST_F(FoliagePrototypeTest, ALevelOfDetailModelWithTwoLevelsRepeatsLevelOneInSlotTwo) {
    auto model = SceneObject::Create("tuft");
    auto near = Part(model, "near"), far = Part(model, "far");
    // Two levels go in but three slots come out: slot 0 is near, slot 1 is far, and slot 2 is
    // filled with far again, so a reader asking for level 2 of this model still gets a mesh and a
    // material.
    model->AddComponent<Platform::LODGroup>()->SetLODs({{0.5f, {near}}, {0.1f, {far}}});
    FoliagePrototype prototype(Layer(model));
    prototype.Refresh();
    ASSERT_TRUE(prototype.IsLODAsset());
    ASSERT_EQ(3u, prototype.m_Mesh.size());
    EXPECT_EQ("near-mesh", prototype.Mesh(0)->GetName());
    EXPECT_EQ("far-mesh", prototype.Mesh(1)->GetName());
    EXPECT_EQ(prototype.Mesh(1), prototype.Mesh(2));
    EXPECT_EQ(far->GetSharedMaterial(), prototype.SrcMaterial(2));
    // The manager is asked again with the same source material and mesh, and has to answer with
    // the material the prototype already holds; a new one for each request would break this
    // comparison.
    EXPECT_EQ(FoliageMagicManager::Instance().InstanceMaterial(far->GetSharedMaterial(), prototype.Mesh(1), true),
              prototype.IndirectMaterial(2));
    EXPECT_TRUE(prototype.IsIsValid(2));
    EXPECT_EQ(3, prototype.VertexCount(2));
    EXPECT_FLOAT_EQ(0.5f, prototype.extents.x);
    // This layer was given no m_Name, so the hash falls back to the model's name. The next test
    // sets m_Name and gets the hash of that instead.
    EXPECT_EQ(FoliageHash("tuft"), prototype.hashcode);
}

TEST_F(FoliagePrototypeTest, AModelWithoutAGroupTakesRendererAndFilterFromDifferentChildren) {
    auto model = SceneObject::Create("blade");
    // Neither child is complete: "skin" has no filter and "shape" has no renderer. Without a level
    // group the two searches are independent, so the pair is still usable.
    auto renderer = Part(model, "skin", true, false);
    Part(model, "shape", false, true);
    auto layer = Layer(model);
    layer->m_Name = "meadow";
    FoliagePrototype prototype(layer);
    prototype.Refresh();
    EXPECT_FALSE(prototype.IsLODAsset());
    ASSERT_EQ(1u, prototype.m_Mesh.size());
    EXPECT_EQ("shape-mesh", prototype.Mesh(2)->GetName()); // every level reads the one entry
    EXPECT_EQ(renderer->GetSharedMaterial(), prototype.SrcMaterial(1));
    EXPECT_EQ(FoliageHash("meadow"), prototype.hashcode);

    FoliageMagic component;
    // Refresh is not called on this new prototype; handing it to SetPrototypes has to be enough to
    // make it usable.
    component.SetPrototypes({std::make_shared<FoliagePrototype>(layer)});
    EXPECT_TRUE(component.CheckFoliageAsset());
}

TEST_F(FoliagePrototypeTest, BrokenModelsAreLoggedAndReportedUnusable) {
    Platform::LogCapture log;
    auto noFilter = SceneObject::Create("bare");
    Part(noFilter, "only-renderer", true, false);
    FoliagePrototype missing(Layer(noFilter));
    missing.Refresh();
    EXPECT_TRUE(log.Has(LogLevel::Error, "bare Assets Error!"));
    EXPECT_FALSE(missing.IsIsValid(0));

    auto empty = SceneObject::Create("hollow");
    empty->AddComponent<Platform::LODGroup>();
    FoliagePrototype noLevels(Layer(empty));
    noLevels.Refresh();
    EXPECT_TRUE(log.Has(LogLevel::Error, "hollow LODGroup LODNum equal 0!"));
    // A group without levels is logged yet leaves m_AssetValid true, so that flag does not show
    // that there is something to draw. IsIsValid for the level does, and it is false here because
    // there is no mesh or material.
    EXPECT_TRUE(noLevels.m_AssetValid);
    EXPECT_FALSE(noLevels.IsIsValid(0));
    // The group is present but the text still says IsLOD = False: with no levels the model does
    // not count as a level-of-detail asset. Each of the three empty lists adds its own error line.
    EXPECT_EQ("IsLOD = False LODLevel = 0 Mesh = 0 SrcMaterial = 0 Material = 0 \nMesh error \nSrcMaterial error \n"
              "Material error \n",
              noLevels.DebugToString(0));

    FoliagePrototype noModel(Layer(nullptr));
    noModel.Refresh();
    EXPECT_FALSE(noModel.m_AssetValid);
    // Refresh drops the layer when it has no model, so m_Layer may be null afterwards even though
    // the prototype was constructed with one.
    EXPECT_EQ(nullptr, noModel.m_Layer);

    FoliageMagic component;
    component.SetPrototypes({std::make_shared<FoliagePrototype>(Layer(empty))});
    EXPECT_FALSE(component.CheckFoliageAsset());
}

TEST_F(FoliagePrototypeTest, AZeroCountLayerIsNeverValidAndSetPrototypesRebuildsAndDirties) {
    auto model = SceneObject::Create("blade");
    Part(model, "leaf");
    // Both layers share one sound model, so the count of 0 is the sole reason index 1 is invalid
    // below. Index 2 is invalid for another reason: it lies past the list.
    auto counted = Layer(model, 8), zero = Layer(model, 0);
    FoliageMagic component;
    // Held here as well as in the component, so the object outlives its replacement and can be
    // inspected afterwards.
    auto first = std::make_shared<FoliagePrototype>(counted);
    component.SetPrototypes({first, std::make_shared<FoliagePrototype>(zero)});
    EXPECT_TRUE(component.IsValid(0));
    EXPECT_FALSE(component.IsValid(1));
    EXPECT_FALSE(component.IsValid(2));
    EXPECT_EQ(8, component.GetLayerMaxUnit(0));
    EXPECT_EQ(0, component.GetLayerMaxUnit(-1));
    EXPECT_EQ(nullptr, component.GetPrototype(2));

    // Taken just before the second call, because the check is on the difference: replacing the
    // list raises the count by exactly one, whatever the first call left.
    const auto dirty = component.AllPatchDirtyCount();
    component.SetPrototypes({std::make_shared<FoliagePrototype>(counted)});
    // Disposal empties the prototype for everyone who shares the pointer, but leaves the layer
    // intact: the new prototype over the same layer is valid below.
    EXPECT_EQ(nullptr, first->m_Layer); // the old prototype was disposed
    EXPECT_EQ(0, first->hashcode);
    EXPECT_EQ(1, component.GetPrototypesCount());
    EXPECT_TRUE(component.IsValid(0));
    EXPECT_EQ(dirty + 1, component.AllPatchDirtyCount());
}

// FNV-1a xors a byte in before it multiplies; the other order gives different hashes. The expected
// constants have their top bit set, so as signed values they are negative, and the casts keep the
// bit pattern.
TEST(FoliageHash, IsThirtyTwoBitFnv1aOverTheUtf8Bytes) {
    EXPECT_EQ(static_cast<std::int32_t>(0x811c9dc5u), FoliageHash(""));
    EXPECT_EQ(static_cast<std::int32_t>(0xe40c292cu), FoliageHash("a"));
    EXPECT_EQ(static_cast<std::int32_t>(0xbf9cf968u), FoliageHash("foobar"));
}

TEST(TierHeights, SetValueGivesRunningBasesAndGetValueReadsThePresentTiersOnly) {
    TierHeights heights;
    heights.Init(2);
    // Each cell packs its tier mask into the low six bits and the index of its first height above
    // them. Cells 0, 1 and 3 store 1, 2 and 1 heights, so their bases are 0, 1 and 3; cell 2 is
    // skipped and reads as no height.
    heights.SetValue(0, 0b000001, {5.0f});
    heights.SetValue(1, 0b000101, {7.0f, 9.0f});
    heights.SetValue(3, 0b100000, {11.0f});
    heights.EndWrite();
    EXPECT_TRUE(heights.IsValidData());
    EXPECT_EQ(0u, heights.m_TierOffset[0] >> 6);
    EXPECT_EQ(1u, heights.m_TierOffset[1] >> 6);
    EXPECT_EQ(3u, heights.m_TierOffset[3] >> 6);
    struct Case {
        int tier, x, z;
        float height;
    } cases[] = {{0, 0, 0, 5}, {0, 1, 0, 7},  {2, 1, 0, 9},
                 {1, 1, 0, 0}, {5, 1, 1, 11}, {5, 9, 9, 11}, // clamped to the last cell
                 {0, 0, 1, 0}, {6, 1, 0, 0},  {0, -1, 0, 0}};
    // Tier 2 of cell (1, 0): the mask 0b101 has one present tier below it, so the index is base 1
    // + 1 = 2, which holds 9. Tier 1 is absent from that mask and gives 0. Coordinates past the
    // far edge are clamped, while a negative one gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.height, heights.GetValue(c.tier, c.x, c.z)) << c.tier << " " << c.x << " " << c.z;

    // Index 2, where tier 2 of cell 1 lies, is the first one cut off.
    heights.m_Heights.resize(2); // a short list answers "no height" rather than reading past it
    EXPECT_EQ(0.0f, heights.GetValue(2, 1, 0));
}

TEST(FoliageLayerRecord, ReadsTheStoredFieldsAndDescribesItself) {
    FoliageLayer layer = LoadFoliageLayer(
        R"({"m_Asset":"Foliage/Grass/tuft.template","m_MinScale":0.5,"m_MaxScale":2.5,"m_PerUnitNum":12})",
        "Layers/meadow.json");
    // The text holds no name; it comes from the file name without folder and extension. The stored
    // m_Asset is a path and lands in m_AssetPath, and the absent m_MaxFactor keeps its default of
    // 1.
    EXPECT_EQ("meadow", layer.m_Name);
    EXPECT_EQ("Foliage/Grass/tuft.template", layer.m_AssetPath);
    EXPECT_EQ(1.0f, layer.m_MaxFactor);
    EXPECT_EQ("minScale:0.5\nmaxScale:2.5\nUnitNum:12", layer.GetDescription());
    EXPECT_EQ("minScale:1\nmaxScale:2\nUnitNum:8", FoliageLayer{}.GetDescription());
}

TEST(FoliageLayerRecord, ABadShapeNamesTheFileAndTheField) {
    struct Case {
        bool tiers;
        const char* text;
        const char* field;
    } cases[] = {
        {false, R"({"m_PerUnitNum":"eight"})", "m_PerUnitNum"},
        {false, R"({"m_PerUnitNum":-1})", "m_PerUnitNum"},
        {false, R"({"m_MinScale":3,"m_MaxScale":2})", "m_MinScale"},
        {false, R"({"m_MaxFactor":null})", "m_MaxFactor"},
        {false, R"([1,2])", ""},
        {true, R"({"m_Resolution":0})", "m_Resolution"},
        {true, R"({"m_Resolution":2,"m_TierOffset":[1,1,1]})", "m_TierOffset"},
        {true, R"({"m_Resolution":1,"m_TierOffset":[69],"m_Heights":[1]})", "m_TierOffset[0]"},
        {true, R"({"m_Resolution":1,"m_TierOffset":[1],"m_Heights":[null]})", "m_Heights[0]"},
    };
    // An exception of another type is not caught here and fails the test. The offset 69 is refused
    // with one height because base 1 and two tiers need indices 1 and 2.
    for (const Case& c : cases) {
        try {
            if (c.tiers)
                LoadTierHeights(c.text, "Setting/tiers.json");
            else
                LoadFoliageLayer(c.text, "Setting/layer.json");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const FoliageRecordError& e) {
            const std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find(c.tiers ? "Setting/tiers.json" : "Setting/layer.json")) << what;
            EXPECT_NE(std::string::npos, what.find(c.field)) << what;
        }
    }
    // The same offset with three heights is accepted: tier 2 comes after tier 0, at index 1 + 1 =
    // 2, which holds 3.
    TierHeights good = LoadTierHeights(R"({"m_Resolution":1,"m_TierOffset":[69],"m_Heights":[1,2,3]})", "t.json");
    EXPECT_EQ(3.0f, good.GetValue(2, 0, 0)); // 69 = base 1, tiers 0 and 2
}

} // namespace
} // namespace Foliage
