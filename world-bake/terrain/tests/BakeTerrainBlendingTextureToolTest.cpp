/*
 * Bakes with a pass that paints a known pattern, then has the command-line tool identify decode
 * the written file, so the PNG is not judged by the code that made it. The fixture gives each test
 * a fresh engine, folder and tool, but no camera: GiveCamera is a separate step so that a bake
 * without one can be tested. The full-disk test stands outside the fixture and needs only
 * WriteTexture and a small private mount.
 */
#include "world-bake/terrain/BakeTerrainBlendingTextureTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Platform;
using Elvora::BakeTerrainBlendingTextureTool;
namespace fs = std::filesystem;

// Stands for the terrain: fills the camera target with r = 40 x, g = 40 y and records the height it saw.
class PatternPass : public ScriptableRenderPass {
public:
    // Multiples of 40 over 255 land on whole 8-bit values, and a 5 x 3 target peaks at 160 and 80,
    // so the decoded colours can be compared exactly.
    void Execute(ScriptableRenderContext&, RenderingData& data) override {
        auto& t = *data.cameraData.targetTexture;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                t.SetPixel(x, y, {x * 40 / 255.0f, y * 40 / 255.0f, 0, 1});
        // -1 stands both for a pass that never ran and for a global that was not set.
        seenHeight = ShaderGlobals::GetInt(Shader::PropertyToID("_MaxTerrainHeight")).value_or(-1);
    }
    int seenHeight = -1;
};

class PatternFeature : public ScriptableRendererFeature {
public:
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(pass); }
    // Shared with the renderer's queue, so a test can still read seenHeight after the render.
    std::shared_ptr<PatternPass> pass = std::make_shared<PatternPass>();
};

// Returns the command's standard output. If the command cannot be started the result is empty, and
// the comparison in the test fails.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

class BakeToolTest : public ::testing::Test {
protected:
    // Width and height differ so that swapped axes show up, and 12 differs from the default height
    // of 10, so a value that was never passed on is noticed.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Engine>();
        tool = SceneObject::Create("bake")->AddComponent<BakeTerrainBlendingTextureTool>();
        tool->m_Width = 5;
        tool->m_Height = 3;
        tool->m_MaxTerrainHeight = 12;
        tool->m_ProjectRoot = temp.Path();
        tool->m_Renderer->AddRendererFeature(feature);
    }
    void TearDown() override {
        // The component goes before the engine it was created under.
        tool.reset();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    void GiveCamera() { tool->m_BakeCamera = SceneObject::Create("cam")->AddComponent<Camera>(); }

    Vorex::Testing::TempFolder temp;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<BakeTerrainBlendingTextureTool> tool;
    std::shared_ptr<PatternFeature> feature = std::make_shared<PatternFeature>();
};

TEST_F(BakeToolTest, WritesTheRenderedImageThatAnIndependentDecoderReads) {
    GiveCamera();
    const std::string path = tool->Bake();
    ASSERT_FALSE(path.empty());
    const std::string prefix = temp.Path() + "/Assets/__Test/aaa__";
    ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
    // Cuts off the prefix and the four characters of ".png", leaving the digits of the stamp.
    const std::string stamp = path.substr(prefix.size(), path.size() - prefix.size() - 4);
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    EXPECT_TRUE(!stamp.empty() && stamp.find_first_not_of("0123456789") == std::string::npos) << path;
    EXPECT_EQ(feature->pass->seenHeight, 12);
    // Bake must leave nothing behind: the camera has no target and no temporary target is still
    // out.
    EXPECT_EQ(tool->m_BakeCamera->TargetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_EQ(Shell("identify -format '%m %w %h' '" + path + "'"), "PNG 5 3");
    // Files keep rows top first: the top row of the file is the texture's last row (y = 2).
    EXPECT_EQ(Shell("identify -format '%[pixel:p{4,0}]' '" + path + "'"), "srgba(160,80,0,1)");
    // The opposite corner: file row 2 is texture row 0, so both channels are 0. With the check
    // above, a flip along either axis would be caught.
    EXPECT_EQ(Shell("identify -format '%[pixel:p{0,2}]' '" + path + "'"), "srgba(0,0,0,1)");
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(BakeToolTest, TwoBakesInOneSecondGetDistinctNamesAndNoCameraWritesNothing) {
    // Runs before the camera is added and while the folder is still empty; after a real bake the
    // check for "Assets" would prove nothing.
    EXPECT_EQ(tool->Bake(), "");
    EXPECT_FALSE(fs::exists(temp / "Assets"));
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    GiveCamera();
    const std::string a = tool->Bake();
    // Follows at once, so the names may differ only through the stamp being raised above the last
    // one.
    const std::string b = tool->Bake();
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(BakeToolTest, WriteTextureRefusesNamesThatLeaveTheFolder) {
    LogCapture log;
    for (const std::string name : {"../evil", "a/b", "a\\b", "..", ""}) {
        EXPECT_EQ(BakeTerrainBlendingTextureTool::WriteTexture(std::make_shared<Texture2D>(2, 2), temp.Path(), name),
                  "")
            << name;
    }
    // One error for each of the five names. The null texture comes after this count; it returns an
    // empty path before its name is looked at.
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(fs::is_empty(temp.Path()));
    EXPECT_EQ(BakeTerrainBlendingTextureTool::WriteTexture(nullptr, temp.Path(), "aaa"), "");
}

TEST(BakeToolFullDisk, WriteErrorIsRaisedAndLeavesNoFileUnderTheFinalName) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    Vorex::Testing::TempFolder temp;
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(temp / "full", "size=1m", false);
    // Where the mount cannot be made the test is skipped, not failed.
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // A noisy picture does not compress: about 4 MB of PNG for a 1 MiB disk.
    auto texture = std::make_shared<Texture2D>(1024, 1024);
    // A fixed seed gives the same picture on each run. The unsigned product wraps modulo 2^32 by
    // definition, and the lowest byte is left out because the low bits of such a generator repeat
    // quickly.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            seed = seed * 1664525u + 1013904223u;
            texture->SetPixel(x, y,
                              {(seed >> 8 & 255) / 255.0f, (seed >> 16 & 255) / 255.0f, (seed >> 24) / 255.0f, 1});
        }
    const std::string folder = temp / "full";
    EXPECT_THROW(BakeTerrainBlendingTextureTool::WriteTexture(texture, folder, "aaa"), std::runtime_error);
    // The folder must be completely empty, so a leftover side file would fail the test too.
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
