// The shader variant collection data: the list upkeep, the four excluded names in order, the name order.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/shell/svc/CustomPipelineShaderCollection.h"
#include "client/shell/tests/ShellTestSupport.h"

namespace {

using Elvora::CustomPipelineShaderCollection;
using Platform::Shader;

class ShaderCollectionTest : public Vorex::Shell::Testing::ShellTest {};

TEST_F(ShaderCollectionTest, AddAndRemoveMoveShadersBetweenTheLists) {
    CustomPipelineShaderCollection collection;
    const auto water = Shader::Register("Water"), rock = Shader::Register("Rock"), sky = Shader::Register("Sky");
    CustomPipelineShaderCollection::AddShader(collection, water, nullptr);
    CustomPipelineShaderCollection::AddShader(collection, water, rock); // water already used: unchanged
    CustomPipelineShaderCollection::AddShader(collection, nullptr, rock);
    EXPECT_EQ(collection.usingShaders, std::vector<Elvora::ShaderRef>{water});
    EXPECT_EQ(collection.unusedShaders, std::vector<Elvora::ShaderRef>{rock});

    CustomPipelineShaderCollection::RemoveShader(collection, water); // used -> unused
    CustomPipelineShaderCollection::RemoveShader(collection, sky);   // in neither: appended to unused
    CustomPipelineShaderCollection::RemoveShader(collection, rock);  // already unused: stays once
    CustomPipelineShaderCollection::RemoveShader(collection, nullptr);
    EXPECT_TRUE(collection.usingShaders.empty());
    EXPECT_EQ(collection.unusedShaders, (std::vector<Elvora::ShaderRef>{rock, water, sky}));
}

TEST_F(ShaderCollectionTest, ExcludedShadersAreTheFourNamesInOrder) {
    const auto water = Shader::Register("Elvora/2.0/KR_Water_CG");
    const auto layered = Shader::Register("Elvora/HLOD/KR_PbrLayered_Bake");
    const auto standard = Shader::Register("Elvora/HLOD/KR_StandardPbrBake");
    std::vector<Elvora::ShaderRef> list{Shader::Register("Other"), nullptr};
    CustomPipelineShaderCollection::GetExcluedShaders(list);
    // The terrain shader is not in this build: an empty entry in its place.
    EXPECT_EQ(list, (std::vector<Elvora::ShaderRef>{water, nullptr, layered, standard}));
}

TEST_F(ShaderCollectionTest, ShadersSortByNameInTheCultureAwareOrder) {
    std::vector<Elvora::ShaderRef> shaders{Shader::Register("b"), Shader::Register("B"), Shader::Register("a"),
                                           Shader::Register("\xc3\xa1"), nullptr};
    std::sort(shaders.begin(), shaders.end(), CustomPipelineShaderCollection::ShaderCompare{});
    std::vector<std::string> names;
    for (const auto& s : shaders)
        names.push_back(s ? s->GetName() : "<null>");
    // Not the byte order ("B" < "a" < "b" < "á"): letters first, case and accents as tie-breakers.
    EXPECT_EQ(names, (std::vector<std::string>{"<null>", "a", "\xc3\xa1", "b", "B"}));

    const Elvora::ShaderVariantCollectData data;
    EXPECT_TRUE(data.shaders.empty());
    EXPECT_EQ(Elvora::ShaderSVCPathTest{}.path, "Assets/Elvora/ConfigSetting/SVC/PC_SVC/SVCSetting.asset");
}

} // namespace
