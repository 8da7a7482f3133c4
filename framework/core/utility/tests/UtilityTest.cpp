#include "framework/core/utility/Utility.h"

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "framework/core/base/TextFormat.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/RectTransform.h"

using Vorex::Core::Utility;

namespace {

// An engine per test, with the writable folder in a temporary folder.
class UtilityTest : public ::testing::Test {
protected:
    UtilityTest() : m_engine(Options(m_temp)) {}

    static Platform::EngineOptions Options(const Vorex::Testing::TempFolder& temp) {
        Platform::EngineOptions options;
        options.app.persistentDataPath = temp.Path();
        return options;
    }

    static std::shared_ptr<Platform::Transform> Node(const std::string& name,
                                                     const std::shared_ptr<Platform::Transform>& parent = nullptr) {
        auto node = Platform::SceneObject::Create(name)->GetTransform();
        if (parent)
            node->SetParent(parent);
        return node;
    }

    static std::vector<std::string> Names(const std::vector<std::shared_ptr<Platform::Material>>& materials) {
        std::vector<std::string> names;
        for (const auto& m : materials)
            names.push_back(m->GetName());
        return names;
    }

    Vorex::Testing::TempFolder m_temp;
    Platform::Engine m_engine;
};

} // namespace

TEST_F(UtilityTest, GetTransformInChildrenSearchesDepthFirstParentFirst) {
    auto root = Node("root");
    auto a = Node("a", root);
    auto deep = Node("target", a);
    auto b = Node("target", root);
    Node("x", b);
    EXPECT_EQ(Utility::GetTransformInChildren(root, "target"), deep);
    EXPECT_EQ(Utility::GetTransformInChildren(root, "root"), root);
    EXPECT_EQ(Utility::GetTransformInChildren(b, "x")->GetParent(), b);
    EXPECT_EQ(Utility::GetTransformInChildren(root, "none"), nullptr);
    EXPECT_EQ(Utility::GetTransformInChildren(root, ""), nullptr);
    EXPECT_EQ(Utility::GetTransformInChildren(nullptr, "a"), nullptr);
}

TEST_F(UtilityTest, MaterialListsOfRenderers) {
    auto smr = Platform::SceneObject::Create("body")->AddComponent<Platform::SkinnedMeshRenderer>();
    auto skin = std::make_shared<Platform::Material>("Standard", "skin");
    auto cloth = std::make_shared<Platform::Material>("Standard", "cloth");
    smr->SetSharedMaterials({skin});
    auto glow = std::make_shared<Platform::Material>("Standard", "glow");
    auto outline = std::make_shared<Platform::Material>("Standard", "outline");
    Utility::AddMaterialsToEnd(smr, {glow, outline});
    EXPECT_EQ(Names(smr->GetMaterials()), (std::vector<std::string>{"skin (Instance)", "glow", "outline"}));
    EXPECT_EQ(Utility::GetMaterialByName(smr, "utl"), outline);
    EXPECT_EQ(Utility::GetMaterialByName(smr, "missing"), nullptr);

    Platform::LogCapture log;
    Utility::RemoveMaterialsInEnd(smr, 4);
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, Vorex::Core::FormatNumbered(Utility::kRemoveLengthOutOfRange, {"4", "3"})));
    EXPECT_EQ(smr->GetMaterialCount(), 3);
    Utility::RemoveMaterialsInEnd(smr, 1);
    EXPECT_EQ(Names(smr->GetMaterials()), (std::vector<std::string>{"skin (Instance)", "glow"}));
    Utility::RemoveMaterialsInEnd(smr, 2);
    EXPECT_EQ(smr->GetMaterialCount(), 0);

    auto renderer = Platform::SceneObject::Create("mesh")->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterials({skin, cloth, skin, glow});
    Utility::RemoveMaterial(renderer, skin); // the last one
    EXPECT_EQ(renderer->GetSharedMaterials(), (std::vector<std::shared_ptr<Platform::Material>>{skin, cloth, glow}));
    Utility::RemoveMaterials(renderer, {outline, glow, skin});
    EXPECT_EQ(renderer->GetSharedMaterials(), (std::vector<std::shared_ptr<Platform::Material>>{cloth}));
}

TEST_F(UtilityTest, SetMaterialUniqueNameAppendsTheRealTime) {
    m_engine.Step(0.25f);
    m_engine.Step(0.25f);
    auto material = std::make_shared<Platform::Material>("Standard", "mat");
    EXPECT_EQ(Utility::SetMaterialUniqueName(material), "0.5");
    EXPECT_EQ(material->GetName(), "mat0.5");
}

TEST_F(UtilityTest, NullAndDestroyedObjects) {
    auto go = Platform::SceneObject::Create("go");
    auto tr = go->GetTransform();
    EXPECT_FALSE(Utility::IsSceneObjectNull(go));
    EXPECT_FALSE(Utility::IsTransformNull(tr));
    EXPECT_FALSE(Utility::IsObjectNull(go));
    Platform::Object::DestroyImmediate(go);
    EXPECT_TRUE(Utility::IsSceneObjectNull(go));
    EXPECT_TRUE(Utility::IsObjectNull(go));
    EXPECT_TRUE(Utility::IsSceneObjectNull(nullptr));
    EXPECT_TRUE(Utility::IsTransformNull(nullptr));
    EXPECT_TRUE(Utility::IsObjectNull(nullptr));
    auto named = Platform::SceneObject::Create("named");
    EXPECT_EQ(Utility::Object2String(named), "named");
    EXPECT_EQ(Utility::Object2String(std::shared_ptr<Platform::SceneObject>()), "");
    EXPECT_EQ(Utility::Object2String(std::make_shared<int>(42)), "42");
}

TEST_F(UtilityTest, WorldCornersOfARect) {
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(
        Platform::SceneObject::Create<Platform::RectTransform>("panel")->GetTransform());
    ASSERT_NE(rect, nullptr);
    rect->SetSize(4, 2);
    const auto corners = Utility::GetWorldCorners(rect);
    ASSERT_TRUE(corners.has_value());
    std::array<Platform::Vector3, 4> expected{};
    rect->GetWorldCorners(expected);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ((*corners)[i].x, expected[i].x);
        EXPECT_FLOAT_EQ((*corners)[i].y, expected[i].y);
    }
    EXPECT_FLOAT_EQ((*corners)[2].x - (*corners)[0].x, 4.0f);
    EXPECT_FALSE(Utility::GetWorldCorners(nullptr).has_value());
}

TEST_F(UtilityTest, SmallValueHelpers) {
    EXPECT_EQ(Utility::GetAllLayerExcludeUI(), -65'569);
    enum class Level { Low = 3, High = 40 };
    EXPECT_EQ(Utility::EnumToNum(Level::High), 40);
    EXPECT_TRUE(Utility::Regex_IsMatch("abc123def", "[0-9]+"));
    EXPECT_FALSE(Utility::Regex_IsMatch("abcdef", "^[0-9]+$"));
    EXPECT_THROW(Utility::Regex_IsMatch("x", "("), std::regex_error);
}

TEST_F(UtilityTest, ColourTexts) {
    EXPECT_EQ(Utility::RGBAToColorHx16(10, 0, 255, 1), "0a00ff01");
    int r = -1, g = -1, b = -1, a = -1;
    Utility::ColorHx16ToRGBA("0a00ff01", r, g, b, a);
    EXPECT_EQ((std::array{r, g, b, a}), (std::array{10, 0, 255, 1}));
    Utility::ColorHx16ToRGBA("FFa0B1", r, g, b, a);
    EXPECT_EQ((std::array{r, g, b, a}), (std::array{255, 160, 177, 255}));
    for (const char* bad : {"0a00f", "zz0000", "0a00ff0", "", "0a00ffg1"})
        EXPECT_THROW(Utility::ColorHx16ToRGBA(bad, r, g, b, a), std::invalid_argument) << bad;

    Platform::LogCapture log;
    EXPECT_EQ(Utility::RGBAToColorHx16(256, 0, 0, 0), "");
    EXPECT_EQ(Utility::RGBAToColorHx16(0, -1, 0, 7), "");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        Vorex::Core::FormatNumbered(Utility::kColorComponentOutOfRange, {"256", "0", "0", "0"})));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        Vorex::Core::FormatNumbered(Utility::kColorComponentOutOfRange, {"0", "-1", "0", "7"})));
}

TEST_F(UtilityTest, TextFilesUnderThePersistentFolder) {
    EXPECT_EQ(Utility::FileReadAllText("absent.txt"), "");
    Utility::FileWriteAllText("note.txt", "hello");
    EXPECT_TRUE(std::filesystem::exists(m_temp / "note.txt"));
    EXPECT_EQ(Utility::FileReadAllText("note.txt"), "hello");
}
