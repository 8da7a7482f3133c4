/*
 * Checks that profiles and cycle profiles survive being written to text and read back from a file,
 * and that faulty files are refused. Text goes from ProfileRecord's writers, or from hand-made
 * strings, into a temporary folder and through the matching loader. For the faulty files the
 * loader is reached through the volume manager, which shows that a refusal leaves the environment
 * already in force unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/tests/VolumeFixture.h"
#include "time-of-day/volume/ProfileRecord.h"

using namespace Elvora;
using TimeOfDayTests::MakeProfile;
using TimeOfDayTests::TestComponent;
using TimeOfDayTests::ValueOf;

namespace {

class ProfileRecordTest : public TimeOfDayTests::VolumeFixture {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder.Path() + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the text is
        // complete on disk before the path is returned. Binary mode keeps line ends as they are
        // given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    Vorex::Testing::TempFolder folder;
};

TEST_F(ProfileRecordTest, ProfilesAndCyclesRoundTripThroughTheirFiles) {
    auto profile = MakeProfile(7, {{3, 2.5f}, {12, -1}});
    // The cast relies on slot 3 holding a TestComponent<3>; the number of the slot and that of the
    // type must be changed together.
    auto* moon = static_cast<TestComponent<3>*>(profile->Components[3].get());
    moon->tint.Override({0.1f, 0.2f, 0.3f, 0.4f});
    // The flag is off although a value is set, which shows that the two are stored separately and
    // neither is lost.
    moon->count.SetOverrideState(false);
    moon->count.SetValue(4);
    profile->Components[12]->active = false;
    profile->ProfileName = "storm";
    const auto read = ProfileRecord::LoadProfile(Write("7.json", ProfileRecord::WriteProfile(*profile)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ProfileId, 7);
    EXPECT_EQ(read->ProfileName, "storm");
    // The component in slot 12 is inactive but is still written and counted.
    EXPECT_EQ(read->GetValidCompsCount(), 2);
    EXPECT_FLOAT_EQ(ValueOf(*read, 3), 2.5f);
    auto* readMoon = static_cast<TestComponent<3>*>(read->Components[3].get());
    EXPECT_EQ(readMoon->tint.value(), (Platform::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(readMoon->count.value(), 4);
    EXPECT_FALSE(readMoon->count.overrideState());
    EXPECT_FALSE(read->Components[12]->active);

    VolumeCycleProfile cycle;
    cycle.ProfileId = 11;
    auto frame = cycle.InsertKeyFrame(0);
    frame->Time = 0.8f;
    frame->Name = "dusk";
    // A key frame carries a whole profile inside the cycle file, so its components must come
    // through the nesting as well.
    frame->KeyProfile = MakeProfile(0, {{7, 60}});
    const auto readCycle = ProfileRecord::LoadCycleProfile(Write("c.json", ProfileRecord::WriteCycleProfile(cycle)));
    ASSERT_NE(readCycle, nullptr);
    ASSERT_EQ(readCycle->KeyFrameList.size(), 1u);
    EXPECT_EQ(readCycle->KeyFrameList[0]->Name, "dusk");
    EXPECT_FLOAT_EQ(ValueOf(*readCycle->KeyFrameList[0]->KeyProfile, 7), 60);
}

struct BadFile {
    std::string name, text, field;
};

TEST_F(ProfileRecordTest, BadFilesAreRefusedNamingTheFieldAndNothingAppliedIsLost) {
    // Serves twice: cut in half as the truncated case, and complete as the profile offered to the
    // cycle loader at the end.
    const std::string good = ProfileRecord::WriteProfile(*MakeProfile(2, {{7, 20}}));
    const std::vector<BadFile> cases = {
        {"truncated", good.substr(0, good.size() / 2), "(text)"},
        {"malformed", "{\"ProfileId\": 2,, }", "(text)"},
        {"cycle record", "{\"ProfileId\": 2, \"KeyFrameList\": []}",
         "KeyFrameList: " + std::string(ProfileRecord::kWrongKind)},
        {"unknown type", R"({"ProfileId": 2, "components": [{"type": "CloudComponent"}]})", "components[0].type"},
        {"twice", R"({"ProfileId": 2, "components": [{"type": "SkyComponent"}, {"type": "SkyComponent"}]})",
         "components[1].type"},
        {"wrong value", R"({"ProfileId": 2, "components": [{"type": "SkyComponent", "tint": {"m_Value": 3}}]})",
         "components[0].tint.m_Value"},
        {"id not integral", R"({"ProfileId": 2.5, "components": []})", "ProfileId"},
        {"no id", R"({"components": []})", "ProfileId"},
    };
    manager->EnterVolume(1, 0, VolumeProfileType::Single, 100, true);
    // Sets the value that must survive: a profile that got through would be free to move the sky
    // away from 10.
    ASSERT_FLOAT_EQ(sky->lastValue, 10);
    for (const auto& c : cases) {
        const std::string path = Write(c.name + ".json", c.text);
        // The path is captured by copy because the loader keeps this function after the loop pass
        // has ended.
        loader->profiles[2] = [path] { return ProfileRecord::LoadProfile(path); };
        // A fresh capture for each case, so a message from an earlier file cannot satisfy the
        // check.
        Platform::LogCapture log;
        manager->EnterVolume(2, 0, VolumeProfileType::Single, 100, true);
        // The field is a path into the record. For the repeated type it names components[1], since
        // the first entry is valid and only the second clashes; text that cannot be parsed has no
        // field and is reported as (text).
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Profile file " + path + " refused: " + c.field))
            << c.name;
        manager->UpdateEnvironment();
        EXPECT_FLOAT_EQ(sky->lastValue, 10) << c.name;
        // Leaving the volume lets the next case enter it anew and ask for its own file.
        manager->ExitVolume(2);
    }
    EXPECT_EQ(ProfileRecord::LoadProfile(folder.Path() + "/missing.json"), nullptr);
    Platform::LogCapture log;
    // The reverse of the cycle record case: a valid profile is refused by the cycle loader, which
    // names the components field as the sign of the wrong kind.
    EXPECT_EQ(ProfileRecord::LoadCycleProfile(Write("p.json", good)), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "components: " + std::string(ProfileRecord::kWrongKind)));
}

} // namespace
