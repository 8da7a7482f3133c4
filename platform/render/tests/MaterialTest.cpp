/*
 * Checks that changes to a material stay with that material, and that a renderer makes private
 * copies only when asked for its own materials. MakeMaterial supplies the same starting values
 * each time, so a test can change one object and look for the change in another. Asking a renderer
 * for its materials replaces the shared slots with instances, which the renderer then owns and
 * destroys; materials handed to it stay with their giver. The last test covers the separate
 * reasons that keep a renderer from drawing.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

using namespace Platform;

namespace {

// The engine lives exactly as long as one test, so scene objects made in one test don't meet those
// of another.
class MaterialTest : public ::testing::Test {
protected:
    Engine engine;
};

std::shared_ptr<Material> MakeMaterial(const std::string& name) {
    auto material = std::make_shared<Material>("Lit", name);
    material->SetFloat("_Glossiness", 0.5f);
    material->SetColor("_Color", Color{1, 0, 0, 1});
    material->EnableKeyword("_NORMALMAP");
    return material;
}

} // namespace

TEST_F(MaterialTest, PropertiesKeywordsAndCopies) {
    auto material = MakeMaterial("Body");
    auto texture = std::make_shared<Object>("Albedo");
    material->SetTexture("_MainTex", texture);
    EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.5f);
    // A property that was never set reads as 0 and doesn't throw.
    EXPECT_FLOAT_EQ(material->GetFloat("_Absent"), 0.0f);
    EXPECT_TRUE(material->HasProperty("_MainTex"));
    EXPECT_EQ(material->GetTexture("_MainTex"), texture);

    Material copy(*material);
    // One value is changed, one keyword removed and another added, so storage shared between the
    // two would show in the checks on the original below.
    copy.SetFloat("_Glossiness", 0.9f);
    copy.DisableKeyword("_NORMALMAP");
    copy.EnableKeyword("_EMISSION");
    EXPECT_EQ(copy.GetName(), "Body");
    // The name is copied but the identity is not: each material has its own instance ID.
    EXPECT_NE(copy.GetInstanceID(), material->GetInstanceID());
    EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.5f) << "the copy is independent";
    EXPECT_EQ(material->GetShaderKeywords(), (std::vector<std::string>{"_NORMALMAP"}));
    EXPECT_EQ(copy.GetShaderKeywords(), (std::vector<std::string>{"_EMISSION"}));
}

TEST_F(MaterialTest, RendererMakesItsOwnInstancesOnceAndDestroysThem) {
    auto body = MakeMaterial("Body");
    auto trim = MakeMaterial("Trim");
    auto first = SceneObject::Create("A")->AddComponent<MeshRenderer>();
    auto second = SceneObject::Create("B")->AddComponent<SkinnedMeshRenderer>();
    first->SetSharedMaterials({body, trim});
    second->SetSharedMaterials({body});

    // This call is what creates the instances. Until it is made, the slots hold the shared
    // materials themselves.
    auto instances = first->GetMaterials();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0]->GetName(), "Body (Instance)");
    EXPECT_EQ(instances[1]->GetName(), "Trim (Instance)");
    EXPECT_NE(instances[0], body);
    EXPECT_EQ(first->GetSharedMaterials()[0], instances[0]) << "the instance replaces the shared slot";
    EXPECT_EQ(first->GetMaterials()[0], instances[0]) << "made once";
    EXPECT_EQ(first->GetMaterial(), instances[0]);

    instances[0]->SetFloat("_Glossiness", 1.0f);
    EXPECT_FLOAT_EQ(body->GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(second->GetSharedMaterial(), body) << "other renderers keep the shared material";

    auto given = MakeMaterial("Given");
    second->SetMaterials({given});
    EXPECT_EQ(second->GetMaterials()[0], given) << "materials set as the renderer's own are not copied again";

    // The copy starts with the same pointers but doesn't take over their ownership, so its first
    // GetMaterials makes new instances. Otherwise two renderers would own, and destroy, the same
    // material.
    auto copy = Object::Instantiate(first);
    EXPECT_EQ(copy->GetSharedMaterials()[0], instances[0]) << "a copied renderer shares until it asks";
    EXPECT_NE(copy->GetMaterials()[0], instances[0]);

    // Destroying the object takes the instances its renderer made, and leaves the shared original
    // they came from.
    Object::DestroyImmediate(first->GetSceneObject());
    EXPECT_TRUE(instances[0]->IsDestroyed());
    EXPECT_FALSE(body->IsDestroyed());
    Object::DestroyImmediate(second);
    EXPECT_FALSE(given->IsDestroyed()) << "a given material may be shared by its owner";
}

// Each reason is its owner's to set and clear: clearing one leaves the other's hide, and a copy keeps both.
TEST_F(MaterialTest, RendererDrawsOnlyWhileNoReasonHoldsItOff) {
    auto renderer = SceneObject::Create("R")->AddComponent<MeshRenderer>();
    // Both orders are tried: the forced flag is cleared while the visibility reason holds, then
    // the visibility reason while the forced flag holds. The renderer must stay off each time.
    renderer->SetRenderingOff(RenderingOffReason::Visibility, true);
    renderer->SetForceRenderingOff(false);
    EXPECT_TRUE(renderer->IsRenderingOff());
    renderer->SetForceRenderingOff(true);
    renderer->SetRenderingOff(RenderingOffReason::Visibility, false);
    EXPECT_TRUE(renderer->IsRenderingOff());
    renderer->SetRenderingOff(RenderingOffReason::Visibility, true);
    auto copy = Object::Instantiate(renderer);
    EXPECT_TRUE(copy->ForceRenderingOff() && copy->IsRenderingOff(RenderingOffReason::Visibility));
    renderer->SetForceRenderingOff(false);
    renderer->SetRenderingOff(RenderingOffReason::Visibility, false);
    EXPECT_FALSE(renderer->IsRenderingOff());
}
