// Grids exported as pictures open in independent tools: PNG checked by pngcheck, PNG and TGA compared pixel for
// pixel by ImageMagick, the float EXR's channels read by exrheader; export names that would leave the data folder
// write nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "foliage-graph/Extensions.h"
#include "platform/engine/Application.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/TempFolder.h"

namespace FoliageGraph {
namespace {

// Both output streams are thrown away, so a caller learns nothing but the exit status. Zero means
// the command ran and succeeded; a tool that is not installed gives a nonzero status, so the test
// fails instead of passing unnoticed.
int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Lines longer than the buffer arrive in pieces and are joined again by the append. If the pipe
// cannot be opened the result is empty, which fails the comparisons made on it.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder lies one level below the temporary folder, so a name such as "../escape"
        // would still land where the second test counts entries.
        std::filesystem::create_directories(dir / "data");
        Platform::ApplicationConfig config;
        config.dataPath = dir / "data";
        Platform::Application::Configure(config);
    }
    // Runs before `dir` is destroyed and puts the default configuration back, so later tests do
    // not keep a path to a deleted folder.
    void TearDown() override { Platform::Application::Configure({}); }
    Vorex::Testing::TempFolder dir;
};

TEST_F(ExportTest, PicturesOpenInIndependentTools) {
    // The values are k/15, which are whole steps on a 0..255 scale: x = 1, z = 2 gives 9/15 =
    // 153/255.
    Matrix grid(4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            grid(x, z) = static_cast<float>(x + 4 * z) / 15.0f;
    Platform::Texture2D picture(4, 4);
    Extensions::WriteToTexture01(picture, grid);
    Extensions::SaveToPNG(picture, "layer0");
    Extensions::SaveToTGA(picture, "layer0");
    const std::string data = dir / "data";
    EXPECT_EQ(Shell("pngcheck -q " + data + "/layer0.png"), 0);
    EXPECT_EQ(Output("identify -format '%w %h' " + data + "/layer0.png"), "4 4");
    // The AE metric counts differing pixels, and compare exits with 0 when the pictures match;
    // null: drops the difference picture.
    EXPECT_EQ(Shell("compare -metric AE " + data + "/layer0.png " + data + "/layer0.tga null:"), 0);

    Platform::Texture2D view(4, 4, Platform::TextureFormat::RFloat, false);
    Extensions::WriteRToTexture(view, grid);
    Extensions::SaveToEXR(view, "view0");
    const std::string header = Output("exrheader " + data + "/view0.exr");
    EXPECT_NE(header.find("32-bit floating-point"), std::string::npos) << header;
    // Both corners are inclusive, so a side of 4 reads as 0 to 3.
    EXPECT_NE(header.find("(0 0) - (3 3)"), std::string::npos) << header;
}

TEST_F(ExportTest, NamesThatLeaveTheDataFolderWriteNothing) {
    Platform::Texture2D picture(2, 2);
    // The explicit length 5 keeps the zero byte inside the string; without it the name would end
    // at "nul" and be an ordinary one.
    for (const std::string& name : {std::string("../escape"), std::string("sub/file"), std::string("a\\b"),
                                    std::string("nul\0x", 5), std::string("..")})
        EXPECT_THROW(Extensions::SaveToPNG(picture, name), std::invalid_argument) << name;
    std::size_t written = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        ++written;
    EXPECT_EQ(written, 1u) << "only the data folder itself";
}

} // namespace
} // namespace FoliageGraph
