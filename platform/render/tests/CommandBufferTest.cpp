// Command lists on CPU textures: pooled by name, material blits run with the values recorded for them, in
// recording order, and a blit that cannot run is reported.
#include "platform/render/CommandBuffer.h"

#include <gtest/gtest.h>

#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/testing/FreshProcess.h"

using namespace Platform;

namespace {

class CommandBufferTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    static std::shared_ptr<RenderTexture> Solid(int w, int h, float value) {
        auto texture = std::make_shared<RenderTexture>(w, h, 0, RenderTextureFormat::ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texture->SetPixel(x, y, {value, value, value, 1});
        return texture;
    }
};

// Pass 0 writes source + "_Add" into every pixel; pass 1 does not exist.
std::shared_ptr<Shader> AddShader() {
    return std::make_shared<Shader>("Add",
                                    std::vector<ShaderPass>{[](const Texture2D& s, Texture2D& t, const Material& m) {
                                        for (int y = 0; y < t.Height(); ++y)
                                            for (int x = 0; x < t.Width(); ++x) {
                                                const float v = s.GetPixel(x, y).r + m.GetFloat("_Add");
                                                t.SetPixel(x, y, {v, v, v, 1});
                                            }
                                    }});
}

TEST_F(CommandBufferTest, PoolHandsBackClearedListsUnderTheirNewName) {
    auto first = CommandBufferPool::Get("BlurLayer");
    first->Blit(Solid(2, 2, 0), Solid(2, 2, 0));
    EXPECT_EQ(CommandBufferPool::OutCount(), 1);
    CommandBufferPool::Release(first);
    CommandBufferPool::Release(first); // twice: nothing
    EXPECT_EQ(CommandBufferPool::OutCount(), 0);
    auto again = CommandBufferPool::Get("UIStaticBg");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetName(), "UIStaticBg");
    EXPECT_TRUE(again->Commands().empty());
}

TEST_F(CommandBufferTest, MaterialBlitsUseTheirRecordedValuesInRecordingOrder) {
    Material material(AddShader());
    auto a = Solid(2, 1, 0.1f);
    auto b = Solid(2, 1, 0);
    CommandBuffer list("Chain");
    material.SetFloat("_Add", 0.2f);
    list.Blit(a, b, material, 0); // b = 0.3
    material.SetFloat("_Add", 0.4f);
    list.Blit(b, a, material, 0);               // a = 0.7: reads b after it was written
    EXPECT_FLOAT_EQ(a->GetPixel(1, 0).r, 0.1f); // nothing runs while recording
    ASSERT_TRUE(list.Execute());
    EXPECT_FLOAT_EQ(b->GetPixel(1, 0).r, 0.3f);
    EXPECT_FLOAT_EQ(a->GetPixel(1, 0).r, 0.7f);
    EXPECT_EQ(list.Commands()[0].pass, 0);
    EXPECT_FLOAT_EQ(list.Commands()[0].material->GetFloat("_Add"), 0.2f);
}

TEST_F(CommandBufferTest, MissingPassOrShaderLeavesTheTargetAndReportsIt) {
    auto target = Solid(2, 2, 0.5f);
    CommandBuffer list;
    list.Blit(Solid(2, 2, 0), target, Material(AddShader()), 1);
    list.Blit(Solid(2, 2, 0), target, Material("NoPasses"), 0);
    EXPECT_FALSE(list.Execute());
    EXPECT_FLOAT_EQ(target->GetPixel(0, 0).r, 0.5f);
    EXPECT_THROW(list.Blit(nullptr, target), std::invalid_argument);
}

TEST_F(CommandBufferTest, CopiesKeepPixelsAndResampleToOtherSizes) {
    auto source = std::make_shared<RenderTexture>(4, 2, 0, RenderTextureFormat::ARGB32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            source->SetPixel(x, y, {static_cast<float>(x), static_cast<float>(y), 0, 1});
    auto same = Solid(4, 2, 0);
    auto half = Solid(2, 1, 0);
    auto pointHalf = Solid(2, 1, 0);
    CommandBuffer list;
    list.Blit(source, same);
    list.Blit(source, half);
    ASSERT_TRUE(list.Execute());
    EXPECT_EQ(same->GetPixels32(), source->GetPixels32());
    // Half size, bilinear: each texel centre sits between two source columns and both rows.
    EXPECT_FLOAT_EQ(half->GetPixel(0, 0).r, 0.5f);
    EXPECT_FLOAT_EQ(half->GetPixel(1, 0).r, 2.5f);
    EXPECT_FLOAT_EQ(half->GetPixel(1, 0).g, 0.5f);
    source->SetFilterMode(FilterMode::Point);
    CommandBuffer point;
    point.Blit(source, pointHalf);
    ASSERT_TRUE(point.Execute());
    const float r = pointHalf->GetPixel(1, 0).r;
    EXPECT_TRUE(r == 2.0f || r == 3.0f) << r; // one source texel, never a blend
}

TEST_F(CommandBufferTest, FormatSupportIsSettableAndResetWithTheProcess) {
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
    RenderTexture::SetRenderTextureFormatSupported(RenderTextureFormat::RGB111110Float, false);
    EXPECT_FALSE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::DefaultHDR));
    Vorex::Testing::FreshProcess();
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
}

// Compute parameters reach the shader only when the list runs; dispatches are kept with their groups; bad input
// records nothing.
TEST_F(CommandBufferTest, ComputeParametersBindWhenTheListRunsAndBadCallsRecordNothing) {
    auto shader = std::make_shared<ComputeShader>("CS");
    auto buffer = std::make_shared<ComputeBuffer>(4, 4, ComputeBufferType::Default);
    auto texture = Solid(2, 2, 0);
    const int v = Shader::PropertyToID("_V"), t = Shader::PropertyToID("_T"), b = Shader::PropertyToID("_B");
    CommandBuffer cmd("compute");
    cmd.SetComputeVectorParam(shader, v, {1, 2, 3, 4});
    cmd.SetComputeTextureParam(shader, 1, t, RenderTargetIdentifier(std::static_pointer_cast<Texture2D>(texture)));
    cmd.SetComputeBufferParam(shader, 1, b, buffer);
    cmd.DispatchCompute(shader, 1, 3, 2, 1);
    EXPECT_FALSE(shader->GetVector(v));
    EXPECT_TRUE(cmd.Execute());
    EXPECT_EQ(shader->GetVector(v), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(shader->GetTexture(1, t), texture);
    EXPECT_EQ(shader->GetBuffer(1, b), buffer);
    EXPECT_FALSE(shader->GetTexture(0, t));
    const auto& dispatch = cmd.Commands().back();
    EXPECT_EQ(dispatch.kind, RenderCommandKind::DispatchCompute);
    EXPECT_EQ((std::array{dispatch.pass, dispatch.groupsX, dispatch.groupsY, dispatch.groupsZ}),
              (std::array{1, 3, 2, 1}));

    EXPECT_THROW(cmd.DispatchCompute(nullptr, 0, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(cmd.DispatchCompute(shader, 0, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(cmd.SetComputeBufferParam(shader, 0, b, nullptr), std::invalid_argument);
    EXPECT_EQ(cmd.Commands().size(), 4u);
}

} // namespace
