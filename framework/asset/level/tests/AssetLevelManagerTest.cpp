// Asset levels over a real settings file and level file in the writable folder and a catalogue written by the
// content builder: mappers come only from the registry, the "_low" variant is used in bundle mode only where
// the catalogue knows it, and the level file's absence or damage takes the stated paths.
#include <gtest/gtest.h>

#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/level/AssetLevelConfigs.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/level/AssetLevelMappers.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Vorex::Testing::AssetTest::CatalogueFixture;
using Vorex::Testing::AssetTest::DefaultBuild;

// A game's own mapper, registered in code as a game module would register it.
class HighMapper : public AssetLevelMapperDefault {
public:
    std::string Level() const override { return "High"; }
    // The base class accepts every path, so without this override GetLevelByAsset would answer
    // "High" for "tree" as well.
    bool IsPathForThisLevel(const std::string& path) const override { return path.ends_with("_high"); }
};

// One entry of the level file's Levels array. The arguments are pasted in without escaping, so
// they must not contain quotes or backslashes.
std::string Entry(const std::string& level, const std::string& module, const std::string& cls) {
    return R"({"LevelName":")" + level + R"(","AssemblyName":")" + module + R"(","ClassName":")" + cls + R"("})";
}

class AssetLevelManagerTest : public CatalogueFixture {
protected:
    // Writes the settings and the level file, so it must run before the test's first Instance
    // call, whose constructor reads both. The editor's level flag is on in each test; bundleLevels
    // sets the bundle flag alone.
    void Start(AssetLoaderType type, bool bundleLevels, const std::optional<std::string>& levelFile) {
        StartWith(DefaultBuild());
        WriteText(AssetManagerSetting::FilePath(), R"({"assetLoaderType":)" + std::to_string(static_cast<int>(type)) +
                                                       R"(,"bundleLoaderSetting":{"enableAssetLevel":)" +
                                                       (bundleLevels ? "true" : "false") +
                                                       R"(},"editorAssetSetting":{"enableAssetLevel":true}})");
        // No value leaves the file missing, while an empty string writes an empty file; the
        // manager treats the two differently.
        if (levelFile)
            WriteText(std::string("VorexSetting/") + AssetLevelConfigs::kFileName, *levelFile);
        AssetBundleUtils::Init();
    }
    void WriteText(const std::string& virtualPath, const std::string& text) const {
        const std::string path = Outer(virtualPath);
        // Creates the folder up to the last slash first, as the file is written into it. The path
        // must contain a slash, or substr would return the whole file name as the folder.
        Platform::FileSystem::CreateDirectory(path.substr(0, path.rfind('/')));
        Platform::FileSystem::WriteAllBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(AssetLevelManagerTest, LevelsComeFromTheRegistryInFileOrder) {
    AssetLevelMapperRegistry::Register("Game.Levels", "Game.HighMapper", [] { return std::make_unique<HighMapper>(); });
    // A factory that returns null stands for a class that yields no mapper.
    AssetLevelMapperRegistry::Register("Game.Levels", "Game.Broken", [] { return nullptr; });
    // Two entries resolve and the three named "Odd" fail in turn at each check of the constructor:
    // unknown module, known module with unknown class, and a factory that gives null.
    Start(AssetLoaderType::AssetBundle, true,
          R"({"Levels":[)" + Entry("Low", "Vorex.Asset", AssetLevelMapperLow::kClassName) + "," +
              Entry("High", "Game.Levels", "Game.HighMapper") + "," + Entry("Odd", "Game.Missing", "X") + "," +
              Entry("Odd", "Game.Levels", "Game.None") + "," + Entry("Odd", "Game.Levels", "Game.Broken") + "]}");
    auto& levels = AssetLevelManager::Instance();
    EXPECT_EQ(levels.GetAllLevels(), (std::vector<std::string>{"Low", "High", "Default"}));
    // Asked twice on purpose: the second answer comes from the cached list, which must not gain
    // another "Default".
    EXPECT_EQ(levels.GetAllLevels(), (std::vector<std::string>{"Low", "High", "Default"}));
    EXPECT_EQ(levels.GetDefaultLevel(), "Default");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "load assembly Game.Missing failed, maybe scripts was updated"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "get type Game.None falied, maybe scripts was updated"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error,
                                  "Mapper for level Odd is null, no Game.Broken found, or it's not IAssetLevelMapper"));
    // Low accepts no path, so the search moves on to High, which matches the ending. For "tree"
    // neither matches and the answer is "Default".
    EXPECT_EQ(levels.GetLevelByAsset("tree_high"), "High");
    EXPECT_EQ(levels.GetLevelByAsset("tree"), "Default");
    EXPECT_EQ(levels.GetMappedPath("Low", "tree"), "tree_low");
    // None of the "Odd" entries entered the table, so the lookup falls back to the default mapper.
    EXPECT_EQ(levels.GetMapperByLevel("Odd").Level(), "Default");
}

// "Low" in bundle mode: the variant only where the catalogue has a bundle for it.
TEST_F(AssetLevelManagerTest, LowUsesAVariantOnlyWhenTheCatalogueKnowsIt) {
    Start(AssetLoaderType::AssetBundle, true,
          R"({"Levels":[)" + Entry("Low", "Vorex.Asset", AssetLevelMapperLow::kClassName) + "]}");
    auto& levels = AssetLevelManager::Instance();
    // Until SetLevel is called there is no current mapper and the path comes back as it was, even
    // though the table holds Low.
    EXPECT_EQ(levels.GetMappedPath("Assets/UI/Icons/Sword.png", AssetLoaderType::AssetBundle),
              "Assets/UI/Icons/Sword.png")
        << "no level set yet";
    levels.SetLevel(std::string("Low"));
    // The fixture's catalogue has a bundle for the Sword variant but none for the Shield one, so
    // Shield keeps its normal path below.
    EXPECT_EQ(levels.GetMappedPath("Assets/UI/Icons/Sword.png", AssetLoaderType::AssetBundle),
              "Assets/UI/Icons/Sword.png_low");
    EXPECT_EQ(levels.GetMappedPath("Assets/UI/Icons/Shield.png", AssetLoaderType::AssetBundle),
              "Assets/UI/Icons/Shield.png");
    // The loader type is the argument, not the one in the settings, so a single manager can show
    // all three branches. Here and in resources mode the suffix is added without a catalogue
    // lookup, hence the made-up name "x".
    EXPECT_EQ(levels.GetMappedPath("x", AssetLoaderType::EditorAssets), "x_low");
    EXPECT_EQ(levels.GetMappedPath("x", AssetLoaderType::Resources), "x_low");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetLevelMapperLow::kResourcesUnsupported));
    // No level selects the default mapper, which returns the path unchanged.
    levels.SetLevel(std::nullopt);
    EXPECT_EQ(levels.GetMappedPath("Assets/UI/Icons/Sword.png", AssetLoaderType::AssetBundle),
              "Assets/UI/Icons/Sword.png");
}

TEST_F(AssetLevelManagerTest, AMissingLevelFileWithTheFeatureOnIsAStartUpError) {
    Start(AssetLoaderType::AssetBundle, true, std::nullopt);
    try {
        // The throw comes from the constructor, during this first call.
        AssetLevelManager::Instance();
        FAIL() << "no error";
    } catch (const VorexAssetException& e) {
        // Compares the whole message, so it also shows that the path reported is the virtual one,
        // not the place on disk.
        EXPECT_EQ(std::string(e.what()), "file VorexSetting/AssetLevelConfig.json is required, please check if the "
                                         "file missing or asset level feature is enabled by mistake");
    }
}

// text is the content of the level file and logged the error expected for it.
struct BrokenCase : Vorex::Testing::NamedCase {
    const char* text;
    const char* logged;
};

class BrokenLevelFile : public AssetLevelManagerTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLevelFile, GivesNoLevelsWithAnError) {
    Start(AssetLoaderType::AssetBundle, true, std::string(GetParam().text));
    // The list holds "Default" rather than being empty, because the settings still have levels on;
    // only the file's entries are lost.
    EXPECT_EQ(AssetLevelManager::Instance().GetAllLevels(), std::vector<std::string>{"Default"});
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, GetParam().logged));
}

// In each case the file exists, so nothing is thrown. The first stops at the check for empty text;
// the second ends inside a string and the third has a string where an array belongs, and both fail
// in parsing.
const BrokenCase kBroken[] = {
    {{"Empty"}, "", AssetLevelManager::kFileEmpty},
    {{"Truncated"}, R"({"Levels":[{"LevelName":"Lo)", AssetLevelManager::kParseError},
    {{"WrongType"}, R"({"Levels":"Low"})", AssetLevelManager::kParseError},
};
INSTANTIATE_TEST_SUITE_P(Files, BrokenLevelFile, ::testing::ValuesIn(kBroken), Vorex::Testing::CaseName{});

// Off, the level file is not even read; in resources mode levels never count as on.
TEST_F(AssetLevelManagerTest, OffOrInResourcesModeThereAreNoLevels) {
    // Instance would throw here if it looked for the level file, since none was written.
    Start(AssetLoaderType::AssetBundle, false, std::nullopt);
    EXPECT_TRUE(AssetLevelManager::Instance().GetAllLevels().empty());
    EXPECT_EQ(AssetLevelManager::Instance().GetDefaultLevel(), std::nullopt);
    // The manager keeps the settings it loaded when it was made, so without the reset the checks
    // below would still see the first setup.
    AssetLevelManager::ResetForTests();
    // The bundle flag is on and the level file is valid, so the loader type alone is what turns
    // the levels off.
    Start(AssetLoaderType::Resources, true,
          R"({"Levels":[)" + Entry("Low", "Vorex.Asset", AssetLevelMapperLow::kClassName) + "]}");
    EXPECT_TRUE(AssetLevelManager::Instance().GetAllLevels().empty());
    EXPECT_EQ(AssetLevelManager::Instance().GetDefaultLevel(), std::nullopt);
    EXPECT_EQ(AssetLevelConfigs::DefaultMapperConfig().ClassName, AssetLevelMapperDefault::kClassName);
}

} // namespace
