// The screenshot service on its three routes: sharing one capture within the window, the BMP of the read-back
// screen (checked against the test pattern by ImageMagick), the upload's parts and query, the Android library's
// answers with their path confinement, and a capture that never delivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/DevopsScreenshot.h"
#include "devops/core/tests/DevopsTestService.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/SceneMessage.h"
#include "platform/engine/Screen.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/render/AsyncGPUReadback.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/ScreenCapture.h"
#include "platform/testing/ImageTools.h"

namespace Devops::Testing {
namespace {

using Core::DevopsScreenshot;
using Core::ScreenshotInfo;

// The Android capture library: counts takeCapture calls, answers nothing by itself.
class CaptureLibrary : public Platform::HostClass {
public:
    Platform::JavaValue CallStatic(const std::string& method, const std::vector<Platform::JavaValue>&) override {
        if (method == "takeCapture")
            ++captures;
        return {};
    }
    int captures = 0;
};

class Screenshots : public DevopsFixture {
protected:
    void SetUp() override {
        DevopsFixture::SetUp();
        service.projectVarBody = ProjectVars(12, {{Core::DevopsCoreDefine::DiskUploadUrlVar, service.Base()}});
    }
    void TearDown() override {
        Platform::JavaBridge::ResetForTests();
        DevopsFixture::TearDown();
    }
    // The service with its upload address known.
    DevopsScreenshot& Start() {
        PackageConfig();
        Platform::Screen::SetSize(8, 4);
        auto& shots = DevopsScreenshot::Instance();
        EXPECT_TRUE(StepUntil([&] { return !shots.SendServerUrl().empty(); }));
        return shots;
    }
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i)
            engine->Step(0.05f);
    }
    bool HasImage(DevopsScreenshot& shots) {
        return StepUntil([&] { return shots.LastScreenshotInfo() && shots.LastScreenshotInfo()->HasGet(); }, 0);
    }
};

TEST_F(Screenshots, RequestsWithinTheWindowShareOneImageAndUploadOnceWithAllPaths) {
    auto& shots = Start();
    int first = 0, second = 0, third = 0;
    const std::string name = shots.GetScreenShot(false, "a", [&](ScreenshotInfo&) { ++first; });
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(0_\d{13}\.jpg)"))) << name;
    std::string inMemory;
    EXPECT_TRUE(shots.TryGetLastScreenShotInMemory(inMemory)) << "pending";
    EXPECT_EQ(name, shots.GetScreenShot(false, "a", [&](ScreenshotInfo&) { ++second; })) << "joins the pending one";
    ASSERT_TRUE(HasImage(shots));
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);

    Seconds(0.5);
    EXPECT_EQ(name, shots.GetScreenShot(true, "b", [&](ScreenshotInfo&) { ++third; }));
    EXPECT_EQ(1, third) << "called at once with the image there";
    ASSERT_TRUE(StepUntil([&] { return service.Uploads().size() == 1; }, 0));
    shots.GetScreenShot(true, "c", nullptr); // after the upload started: not uploaded again
    ASSERT_TRUE(StepUntil([&] { return Platform::WebRequest::WaitForFinishedTransfers(0, {}); }, 0));
    const auto uploads = service.Uploads();
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ("a,b", uploads[0].path);
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), shots.LastScreenshotInfo()->sendPaths);
    ASSERT_EQ(1u, uploads[0].files.count("image"));
    EXPECT_EQ(name, uploads[0].files.find("image")->second.filename);
    ASSERT_EQ(1u, uploads[0].headers.count("ContentType"));
    EXPECT_EQ("multipart/form-data", uploads[0].headers.find("ContentType")->second);
    EXPECT_EQ(1, first + second - 1) << "each callback once";

    Seconds(0.5); // 1 s after the request
    EXPECT_FALSE(shots.TryGetLastScreenShotInMemory(inMemory));
    const std::string next = shots.GetScreenShot(false, "a", nullptr);
    EXPECT_TRUE(next.rfind("1_", 0) == 0) << next;
}

TEST_F(Screenshots, TheReadBackScreenIsANegativeHeightBmpOfTheScreen) {
    auto& shots = Start();
    shots.GetScreenShot(true, "12/reportId-345/", nullptr);
    ASSERT_TRUE(HasImage(shots));
    const auto& bmp = *shots.LastScreenshotInfo()->GetBMPBuffer();
    ASSERT_EQ(54u + 8 * 4 * 4, bmp.size());
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bmp[at]) | std::uint32_t(bmp[at + 1]) << 8 | std::uint32_t(bmp[at + 2]) << 16 |
               std::uint32_t(bmp[at + 3]) << 24;
    };
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    EXPECT_EQ(bmp.size(), u32(2));
    EXPECT_EQ(54u, u32(10));
    EXPECT_EQ(40u, u32(14));
    EXPECT_EQ(8u, u32(18));
    EXPECT_EQ(-4, static_cast<std::int32_t>(u32(22)));
    EXPECT_EQ(32, bmp[28]);
    EXPECT_EQ(128u, u32(34));
    const auto p = Platform::ScreenCapture::ScreenPatternPixel(3, 2); // blue, green, red, 0
    const std::size_t at = 54 + (2 * 8 + 3) * 4;
    EXPECT_EQ((std::vector<std::uint8_t>{p.b, p.g, p.r, 0}), std::vector<std::uint8_t>(&bmp[at], &bmp[at + 4]));

    ASSERT_TRUE(StepUntil([&] { return service.Uploads().size() == 1; }));
    const auto upload = service.Uploads()[0];
    EXPECT_EQ("path=12/reportId-345/", upload.rawQuery);
    EXPECT_EQ(std::string(bmp.begin(), bmp.end()), upload.files.find("image")->second.content);

    if (const auto missing = Vorex::Testing::MissingImageTool(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string bmpPath = folder.Path() + "/shot.bmp", pngPath = folder.Path() + "/pattern.png";
    std::ofstream(bmpPath, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    const auto png = Platform::ImageConversion::EncodeRgbaToPNG(8, 4, Platform::ScreenCapture::ScreenPatternRGBA(8, 4));
    std::ofstream(pngPath, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    EXPECT_EQ(0, Vorex::Testing::RunQuiet("identify -format '%w %h' " + bmpPath + " | grep -qx '8 4'"));
    const std::string flat = folder.Path() + "/shot.png";
    ASSERT_EQ(0, Vorex::Testing::RunQuiet("convert " + bmpPath + " -alpha off " + flat));
    EXPECT_EQ(0u, Vorex::Testing::DifferingPixels(flat, pngPath).value_or(99));
}

TEST_F(Screenshots, WithoutReadBackTheGrabbedTextureIsUploadedAsJpegAndARejectedUploadIsNotRetried) {
    Platform::AsyncGPUReadback::SetSupportsAsyncGPUReadback(false);
    service.uploadStatus = 500;
    auto& shots = Start();
    Platform::LogCapture capture;
    shots.GetScreenShot(true, "p q&r", nullptr);
    ASSERT_TRUE(HasImage(shots));
    ASSERT_TRUE(shots.LastScreenshotInfo()->texture);
    ASSERT_TRUE(StepUntil(
        [&] { return capture.HasContaining(Platform::LogLevel::Error, DevopsScreenshot::kLogUploadFailed); }, 0));
    EXPECT_EQ("path=p%20q%26r", service.Uploads()[0].rawQuery);
    const std::string part = service.Uploads()[0].files.find("image")->second.content;
    const auto header = Platform::ImageConversion::ReadHeader(
        std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    ASSERT_TRUE(header);
    EXPECT_EQ(Platform::ImageFormat::Jpeg, header->format);
    shots.SendScreenshotToServer();
    shots.GetScreenShot(true, "other", nullptr);
    Seconds(0.2);
    EXPECT_EQ(1u, service.Uploads().size()) << "no retry";
}

TEST_F(Screenshots, AndroidAnswersFillThePendingCapturesInOrderAndForeignPathsAreRefused) {
    platform = Platform::RuntimePlatform::Android;
    auto library = std::make_shared<CaptureLibrary>();
    Platform::JavaBridge::RegisterClass(DevopsScreenshot::kCaptureUtilsClass, library);
    Core::DevopsSetting::Current().captureOutputFolder = folder.Path() + "/captures";
    std::filesystem::create_directories(folder.Path() + "/captures");
    auto& shots = Start();

    std::vector<std::string> delivered;
    const std::string first =
        shots.GetScreenShot(true, "f", [&](ScreenshotInfo& i) { delivered.push_back(i.textureName); });
    EXPECT_EQ(1, library->captures);
    Seconds(1);
    EXPECT_EQ(first, shots.GetScreenShot(false, "g", nullptr)) << "pending: joined however it is past 0.9 s";
    EXPECT_EQ(1, library->captures);
    Seconds(4.5); // past the capture time limit: a new capture
    const std::string second =
        shots.GetScreenShot(false, "h", [&](ScreenshotInfo& i) { delivered.push_back(i.textureName); });
    EXPECT_NE(first, second);
    EXPECT_EQ(2, library->captures);

    Platform::LogCapture capture;
    const std::string outside = folder.Path() + "/secret.jpg";
    std::ofstream(outside) << "x";
    EXPECT_TRUE(
        Platform::SceneMessage::Send(DevopsScreenshot::kObjectName, DevopsScreenshot::kReceiveImageMethod, outside));
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, std::string(DevopsScreenshot::kLogPathRefused) + outside));
    EXPECT_TRUE(delivered.empty());

    const auto jpg = Platform::ImageConversion::EncodeRgbaToJPG(8, 4, Platform::ScreenCapture::ScreenPatternRGBA(8, 4));
    const std::string inside = folder.Path() + "/captures/shot.jpg";
    std::ofstream(inside, std::ios::binary).write(reinterpret_cast<const char*>(jpg.data()), jpg.size());
    shots.ReceiveImageMethod(folder.Path() + "/captures/missing.jpg"); // ignored
    EXPECT_TRUE(delivered.empty());
    Platform::SceneMessage::Send(DevopsScreenshot::kObjectName, DevopsScreenshot::kReceiveImageMethod, inside);
    EXPECT_EQ(std::vector<std::string>{first}, delivered) << "the old capture's callbacks still run";
    ASSERT_TRUE(StepUntil([&] { return service.Uploads().size() == 1; }, 0));
    EXPECT_EQ("f,g", service.Uploads()[0].path);
    EXPECT_EQ(std::string(jpg.begin(), jpg.end()), service.Uploads()[0].files.find("image")->second.content);

    shots.GetScreenShot(true, "h", nullptr); // joins the second, now wanting the upload
    const std::string text = Core::Base64Encode(jpg);
    Platform::SceneMessage::Send(DevopsScreenshot::kObjectName, DevopsScreenshot::kReceiveImageBase64Method, text);
    EXPECT_EQ((std::vector<std::string>{first, second}), delivered);
    ASSERT_TRUE(StepUntil([&] { return service.Uploads().size() == 2; }, 0));
    EXPECT_EQ(text, service.Uploads()[1].files.find("base64Image")->second.content);
    EXPECT_EQ(second, service.Uploads()[1].files.find("base64Image")->second.filename);
    EXPECT_EQ(jpg, *shots.LastScreenshotInfo()->GetJPGBuffer()) << "the Base64 text decodes to the JPEG";
}

TEST_F(Screenshots, ChannelSwapAndRowFlip) {
    std::vector<std::uint8_t> argb{1, 2, 3, 4, 5, 6, 7, 8};
    DevopsScreenshot::SwapChannel(argb);
    EXPECT_EQ((std::vector<std::uint8_t>{4, 3, 2, 0, 8, 7, 6, 0}), argb);
    std::vector<std::uint8_t> rows{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    DevopsScreenshot::SwapBuffer(rows, 1, 3);
    EXPECT_EQ((std::vector<std::uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}), rows);
}

} // namespace
} // namespace Devops::Testing
