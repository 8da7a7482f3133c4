/*
 * Tests the frame-delayed invoker, the MD5 helper and the Extensions functions, from parsing and
 * geometry to textures and saved pictures. Results are checked against hand-worked values or
 * against command-line tools run through Output. Tests that touch scene objects create their own
 * engine first, and PictureTest points the engine's data path at a temporary folder so that saved
 * pictures land there. Files made by the tests stay inside temporary folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/util/Extensions.h"
#include "engine/util/MD5Helper.h"
#include "engine/util/MainThreadInvoker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/IOException.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/ImageTools.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace ElvoraEngine;
namespace fs = std::filesystem;

// Runs a shell command and returns what it printed, with the error output of its last command
// mixed in, so a failing tool's message shows up in the test's own output. The exit status is not
// looked at, and a pipe that cannot be opened gives an empty text. Callers put paths in single
// quotes themselves.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

void WriteText(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(MainThreadInvoker, RunsTheActionInTheNextFrame) {
    Platform::Engine engine;
    std::vector<int> ranIn;
    struct Caller : Platform::Behaviour {
        std::vector<int>* ranIn = nullptr;
        bool done = false;
        void Update() override {
            if (done)
                return;
            // Set before handing anything over, so the four frames yield one action and a repeated
            // run would show as a second entry in ranIn.
            done = true;
            MainThreadInvoker::Instance()->Invoke(std::function<void()>(nullptr)); // nothing
            // The frame number is taken now and kept with the action. Handed over in frame n and
            // run in frame n + 1, the action pushes (n + 1) - n = 1.
            MainThreadInvoker::Instance()->Invoke(
                [this](int frame) { ranIn->push_back(Platform::Time::FrameCount() - frame); },
                Platform::Time::FrameCount());
        }
    };
    auto object = Platform::SceneObject::Create("caller");
    // The pointer has to be in place before the frames run, because the action writes through it.
    object->AddComponent<Caller>()->ranIn = &ranIn;
    engine.RunFrames(4, 1.0f / 60);
    EXPECT_EQ((std::vector<int>{1}), ranIn);
    EXPECT_EQ(MainThreadInvoker::kObjectName, MainThreadInvoker::Instance()->GetSceneObject()->GetName());
}

TEST(MD5Helper, DigestsEqualMd5sumAndFailuresSayWhy) {
    Vorex::Testing::TempFolder temp;
    const fs::path file = fs::path(temp.Path()) / "data.bin";
    std::string bytes;
    // 200000 bytes take more than one 64 KiB read: three full ones make 196608 and a short one
    // brings the last 3392. Since 7 and 256 share no factor, each byte value occurs, zero
    // included.
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    WriteText(file, bytes);
    // md5sum prints the digest before the file name, so the first 32 characters are the digest
    // alone.
    const std::string expected = Output("md5sum '" + file.string() + "'").substr(0, 32);
    EXPECT_EQ(expected, MD5Helper::EncryptFile(file.string()));
    EXPECT_EQ(expected, MD5Helper::EncryptString(bytes));
    EXPECT_EQ(expected, *Extensions::GetMD5({bytes.begin(), bytes.end()}));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", MD5Helper::EncryptString(""));
    EXPECT_TRUE(MD5Helper::Compare(expected, expected));
    // The same digest in upper-case letters must not match, because Compare looks at the exact
    // text.
    EXPECT_FALSE(MD5Helper::Compare(expected, Output("echo " + expected + " | tr a-f A-F").substr(0, 32)));
    try {
        MD5Helper::EncryptFile((fs::path(temp.Path()) / "missing").string());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The first 36 characters are the fixed prefix. The rest holds the path and the system's
        // own error text, which vary between machines.
        EXPECT_EQ(std::string("MD5Helper EncryptFile() fail, error:"), std::string(e.what()).substr(0, 36));
    }
}

TEST(Extensions, ParseTakesTheTextAfterTheFirstEquals) {
    // any_cast throws when the held type differs, so these lines check the type of the result as
    // well as its value.
    EXPECT_EQ(1.5f, std::any_cast<float>(Extensions::Parse("scale=1.5", typeid(float))));
    EXPECT_EQ(-3, std::any_cast<int>(Extensions::Parse("n=-3", typeid(int))));
    EXPECT_TRUE(std::any_cast<bool>(Extensions::Parse("on=True", typeid(bool))));
    EXPECT_EQ("b=c", std::any_cast<std::string>(Extensions::Parse("a=b=c", typeid(std::string))));
    // Text without an equals sign is parsed whole.
    EXPECT_EQ(200u, std::any_cast<std::uint8_t>(Extensions::Parse("200", typeid(std::uint8_t))));
    // A type the parser does not handle gives an empty result, unlike bad text for a handled type,
    // which throws.
    EXPECT_FALSE(Extensions::Parse("1", typeid(Platform::Vector3)).has_value());
    try {
        Extensions::Parse("abc", typeid(float));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Could not parse float abc", e.what());
    }
    // Characters left over after the number make the text invalid, while 300 is a proper number
    // that does not fit into 8 bits, hence the different exception below.
    EXPECT_THROW(Extensions::Parse("12x", typeid(int)), std::invalid_argument);
    EXPECT_THROW(Extensions::Parse("300", typeid(std::uint8_t)), std::out_of_range);
}

TEST(Extensions, GetFileBytesCutsBetweenTheMarkers) {
    Vorex::Testing::TempFolder temp;
    const std::string file = (fs::path(temp.Path()) / "settings.txt").string();
    WriteText(file, "head [begin] body [end] tail");
    auto text = [&](const std::string& b, const std::string& e) {
        auto bytes = Extensions::GetFileBytes(file, b, e);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    };
    // The begin marker belongs to the result and the end marker does not.
    EXPECT_EQ("[begin] body ", text("[begin]", "[end]"));
    EXPECT_EQ("head [begin] body ", text("", "[end]"));
    // An end marker that is not found lets the cut run to the end of the file; in the next line, a
    // begin marker that is not found lets it start at the first byte.
    EXPECT_EQ("[begin] body [end] tail", text("[begin]", "absent"));
    EXPECT_EQ("head [begin] body [end] tail", text("absent", ""));
    EXPECT_FALSE(Extensions::GetFileBytes(file + ".missing", "", ""));
}

TEST(Extensions, AnglesRectanglesAndBounds) {
    EXPECT_NEAR(30.0f, Extensions::ToAngle(Extensions::ToDir(30)), 1e-4f);
    // Angles are in degrees, and 90 points along positive x.
    const Platform::Vector3 east = Extensions::ToDir(90);
    EXPECT_NEAR(1.0f, east.x, 1e-6f);
    EXPECT_NEAR(0.0f, east.z, 1e-6f);
    // The first rectangle ends at x = 10, where touching begins and 0.5 before apart begins. A
    // shared edge counts as an intersection, a gap does not.
    const Platform::Rect a{0, 0, 10, 10}, touching{10, 0, 5, 5}, apart{10.5f, 0, 5, 5}, inner{1, 1, 2, 2};
    EXPECT_TRUE(Extensions::Intersects(a, touching));
    EXPECT_FALSE(Extensions::Intersects(a, apart));
    // One hit in the list is enough, even after a miss.
    EXPECT_TRUE(Extensions::Intersects(a, std::vector<Platform::Rect>{apart, touching}));
    // Containment is strict: a rectangle with the same edges is not inside.
    EXPECT_FALSE(Extensions::Contains(a, a));
    EXPECT_TRUE(Extensions::Contains(a, inner));
    EXPECT_EQ("1,2,3", Extensions::ToStringArray(std::vector<int>{1, 2, 3}));

    // A unit box turned 90 degrees about y and moved keeps its size and takes the new centre.
    const auto m = Platform::Matrix4x4::TRS({5, 0, 0}, Platform::Quaternion::AngleAxis(90, {0, 1, 0}), {1, 1, 2});
    const Platform::Bounds world = Extensions::CalculateBounds({{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, m);
    EXPECT_NEAR(5.0f, world.center.x, 1e-5f);
    EXPECT_NEAR(1.0f, world.extents.x, 1e-5f); // the doubled z now lies along x
    EXPECT_NEAR(0.5f, world.extents.z, 1e-5f);
}

TEST(Extensions, LayerWeightsMasksAndClamps) {
    // 1 x 2 pixels, 3 layers, layer 0 pinned: pixel 0 shares 0.5 over 1 : 3; pixel 1 has no other weight.
    std::vector<float> weights{0.5f, 1.5f, 1, 0, 3, 0};
    // Weights are stored layer after layer, so pixel 0 holds 0.5, 1 and 3. The 0.5 left beside its
    // pinned layer splits into 0.125 and 0.375. Pixel 1 has its pinned 1.5 cut to 1.
    Extensions::Normalize(weights, 1, 2, 3, 0);
    EXPECT_EQ((std::vector<float>{0.5f, 1, 0.125f, 0, 0.375f, 0}), weights);
    std::vector<float> data{1, 0.5f, 2};
    // Differences stop at zero: 1 - 0.25 = 0.75, while 0.5 - 1 would be negative and becomes 0.
    Extensions::Subtract(data, {0.25f, 1, 2});
    EXPECT_EQ((std::vector<float>{0.75f, 0, 0}), data);
    const Platform::Rect r{10, 0, 8, 4};
    // Clamp keeps the left edge and scales the width, 8 * 0.5 = 4. ClampFromLeft keeps the right
    // edge at 18 and leaves a width of 3, so x moves to 15.
    EXPECT_EQ((Platform::Rect{10, 0, 4, 4}), Extensions::Clamp(r, 0.5f));
    EXPECT_EQ((Platform::Rect{15, 0, 3, 4}), Extensions::ClampFromLeft(r, 3));

    std::unordered_map<std::string, int> dict;
    Extensions::CheckAdd(dict, std::string("a"), 1, false);
    // The last argument decides about a key that is already there: false keeps the old value 1,
    // true replaces it with 3.
    Extensions::CheckAdd(dict, std::string("a"), 2, false);
    EXPECT_EQ(1, *Extensions::CheckGet(dict, std::string("a")));
    Extensions::CheckAdd(dict, std::string("a"), 3, true);
    EXPECT_EQ(3, *Extensions::CheckGet(dict, std::string("a")));
    EXPECT_FALSE(Extensions::CheckGet(dict, std::string("b")));

    Platform::AnimationCurve curve{{{0, 1, 0, 0}, {1, 2, 0.5f, 0.5f}}};
    Platform::AnimationCurve copy = Extensions::Copy(curve);
    EXPECT_TRUE(Extensions::IdenticalTo(&curve, &copy));
    // Changing one tangent is enough to break equality, and it shows that the copy has keys of its
    // own.
    copy.keys[1].outTangent = 0;
    EXPECT_FALSE(Extensions::IdenticalTo(&curve, &copy));
    EXPECT_FALSE(Extensions::IdenticalTo(&curve, nullptr));
}

TEST(Extensions, TexturesAndSceneObjectLookups) {
    Platform::Engine engine;
    auto src = Extensions::ColorTexture(4, 4, {1, 0, 0, 1});
    // The green corner must not reach the smaller texture: halving 4 x 4 to 2 x 2 reads source
    // pixel (2, 2) for (1, 1), not (3, 3).
    src->SetPixel(3, 3, {0, 1, 0, 1});
    Platform::Texture2D des(2, 2);
    Extensions::CopyTexture(*src, des);
    EXPECT_EQ((Platform::Color{1, 0, 0, 1}), des.GetPixel(1, 1)); // (2, 2) of the source
    EXPECT_EQ(1, des.ApplyCount());
    Extensions::WriteToTexture01(des, {0.25f, 0.5f, 0.75f, 1});
    // The second value lands in the alpha of pixel (1, 0), with the colour channels at zero.
    EXPECT_EQ((Platform::Color{0, 0, 0, 0.5f}), des.GetPixel(1, 0));

    auto root = Platform::SceneObject::Create("root");
    auto a = Platform::SceneObject::Create("a");
    auto deep = Platform::SceneObject::Create("deep");
    a->GetTransform()->SetParent(root->GetTransform());
    deep->GetTransform()->SetParent(a->GetTransform());
    EXPECT_EQ(deep, Extensions::FindChildRecursive(root, "deep"));
    // FindChild stops at direct children, and deep is a grandchild of root.
    EXPECT_EQ(nullptr, Extensions::FindChild(root, "deep"));
    EXPECT_EQ("root/a/deep", Extensions::GetSceneObjectPath(deep));
    EXPECT_EQ("", Extensions::GetSceneObjectPath(nullptr));
    auto invoker = Extensions::GetOrAddComponent<MainThreadInvoker>(deep);
    // The second call must find the component the first one added, not add another.
    EXPECT_EQ(invoker, Extensions::GetOrAddComponent<MainThreadInvoker>(deep));
}

// A 3 x 2 texture with a different colour in every pixel, each exact in 8 bits.
Platform::Texture2D Picture() {
    Platform::Texture2D tex(3, 2);
    // In steps of 1/255, red takes 0, 102 and 204, green 0 and 153, blue 51, and alpha 51 or 255.
    // An 8-bit file can therefore hold these pixels without rounding loss.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tex.SetPixel(x, y, {x * 0.4f, y * 0.6f, 51.0f / 255, x == 1 ? 1.0f : 0.2f});
    return tex;
}

// The folder is declared before the engine, so the engine is destroyed first and its data path
// exists for as long as it does.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::EngineOptions options;
        options.app.dataPath = temp.Path();
        engine = std::make_unique<Platform::Engine>(options);
    }
    fs::path In(const std::string& name) const { return fs::path(temp.Path()) / name; }
    Vorex::Testing::TempFolder temp;
    std::unique_ptr<Platform::Engine> engine;
};

TEST_F(PictureTest, SavedPicturesOpenInTheToolsWithTheTexturesPixels) {
    if (auto missing = Vorex::Testing::MissingImageTool(); !missing.empty())
        GTEST_SKIP() << missing;
    const auto tex = Picture();
    // The three formats share one name and are told apart by the extension the save adds.
    Extensions::SaveToPNG(tex, "shot");
    Extensions::SaveToTGA(tex, "shot");
    Extensions::SaveToEXR(tex, "shot");
    EXPECT_TRUE(Vorex::Testing::IsValidPng(In("shot.png").string()));
    EXPECT_EQ("3 2", Output("identify -format '%w %h' '" + In("shot.tga").string() + "'"));
    // An 18-byte header and 4 bytes for each of the 6 pixels make 42 bytes, which leaves no room
    // for a footer.
    EXPECT_EQ(18u + 3 * 2 * 4, fs::file_size(In("shot.tga")));
    EXPECT_EQ(std::optional<std::uint64_t>(0),
              Vorex::Testing::DifferingPixels(In("shot.png").string(), In("shot.tga").string()))
        << Output("convert '" + In("shot.png").string() + "' txt:")
        << Output("convert '" + In("shot.tga").string() + "' txt:");
    const std::string header = Output("exrheader '" + In("shot.exr").string() + "'");
    // The window's corners are inclusive, so a width of 3 and a height of 2 read as (0 0) to (2
    // 1).
    EXPECT_NE(std::string::npos, header.find("(0 0) - (2 1)")) << header;
    for (const char* channel : {"A, 32-bit floating-point", "B, 32-bit floating-point", "G, 32-bit floating-point",
                                "R, 32-bit floating-point"})
        EXPECT_NE(std::string::npos, header.find(channel)) << header;
}

TEST_F(PictureTest, NamesThatAreNotPlainFileNamesWriteNothing) {
    const auto tex = Picture();
    // With the folder in place, "sub/shot" would be a writable target, so its refusal has to come
    // from the check of the name.
    fs::create_directories(In("sub"));
    for (const std::string& name :
         std::vector<std::string>{"sub/shot", "../shot", "..", ".", "", "/tmp/shot", std::string("a\0b", 3), "a\\b"}) {
        EXPECT_THROW(Extensions::SaveToPNG(tex, name), std::invalid_argument) << name;
        EXPECT_THROW(Extensions::SaveToTGA(tex, name), std::invalid_argument) << name;
        EXPECT_THROW(Extensions::SaveToEXR(tex, name), std::invalid_argument) << name;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
        if (entry.is_regular_file())
            left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty());
    // "../shot" would have landed beside the temporary folder, which the walk above does not
    // visit.
    EXPECT_FALSE(fs::exists(fs::path(temp.Path()).parent_path() / "shot.png"));
}

TEST_F(PictureTest, AFullDiskFailsTheSaveAndLeavesNoFileUnderItsName) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // The mount covers the temporary folder with a 1 MiB file system, so both pictures run out of
    // space while being written.
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(temp.Path(), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    Platform::Texture2D big(1024, 1024); // 16 MiB of float EXR, 4 MiB of TGA; noise, so compression cannot fit it
    std::uint32_t seed = 12345;
    // The fixed seed gives the same picture on each run. The upper 24 bits divided by 2 to the
    // power of 24 give values from 0 to just below 1, which a float holds exactly.
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            big.SetPixel(x, y, {noise(), noise(), noise(), noise()});
    EXPECT_THROW(Extensions::SaveToTGA(big, "full"), Platform::IOException);
    EXPECT_THROW(Extensions::SaveToEXR(big, "full"), Platform::IOException);
    // Looks at the whole folder, so a partial file under another name would fail the test too.
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

} // namespace
