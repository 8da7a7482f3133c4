// Output bindings by stream name and muting of root tracks.
#include <gtest/gtest.h>

#include <memory>

#include "app-core/helpers/TimelineUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SequencePlayer.h"

namespace {

using OrbCore::TimelineUtil;
using Platform::SequencePlayer;
using Platform::SequenceTrack;

TEST(TimelineUtil, BindsByStreamNameIgnoringCaseFirstMatchWins) {
    Platform::Engine engine{Platform::EngineOptions{}};
    auto player = Platform::SceneObject::Create("director")->AddComponent<SequencePlayer>();
    auto sequence = std::make_shared<Platform::TrackSequence>("cutscene");
    auto hero = std::make_shared<SequenceTrack>("hero track");
    auto heroAgain = std::make_shared<SequenceTrack>("second hero track");
    auto camera = std::make_shared<SequenceTrack>("camera track");
    sequence->outputs = {{"Hero", hero}, {"hero", heroAgain}, {"Camera", camera}};
    auto actor = Platform::SceneObject::Create("actor");

    TimelineUtil::SetBinding(player, "HERO", actor); // no sequence yet: nothing
    player->SetSequence(sequence);
    TimelineUtil::SetBinding(player, "", actor);
    TimelineUtil::SetBinding(nullptr, "hero", actor);
    TimelineUtil::SetBinding(player, "HERO", actor);
    EXPECT_EQ(player->GetGenericBinding(hero), actor);
    EXPECT_EQ(player->GetGenericBinding(heroAgain), nullptr);
    EXPECT_EQ(player->GetGenericBinding(camera), nullptr);

    auto stage = Platform::SceneObject::Create("stage");
    TimelineUtil::SetAllBinding(player, stage);
    TimelineUtil::SetAllBinding(nullptr, actor);
    for (const auto& source : {hero, heroAgain, camera})
        EXPECT_EQ(player->GetGenericBinding(source), stage);
}

TEST(TimelineUtil, MutesTheFirstRootTrackOfThatName) {
    Platform::Engine engine{Platform::EngineOptions{}};
    auto player = Platform::SceneObject::Create("director")->AddComponent<SequencePlayer>();
    auto sequence = std::make_shared<Platform::TrackSequence>("cutscene");
    auto music = std::make_shared<SequenceTrack>("Music");
    auto musicAgain = std::make_shared<SequenceTrack>("music");
    sequence->rootTracks = {nullptr, music, musicAgain};
    player->SetSequence(sequence);

    TimelineUtil::MuteTrack(player, "MUSIC", true);
    EXPECT_TRUE(music->IsMuted());
    EXPECT_FALSE(musicAgain->IsMuted());
    TimelineUtil::MuteTrack(player, "music", false);
    EXPECT_FALSE(music->IsMuted());
    TimelineUtil::MuteTrack(nullptr, "music", true); // without a player: nothing

    // A sequence that is not track-based has no tracks to mute.
    player->SetSequence(std::make_shared<Platform::SequenceAsset>("plain"));
    TimelineUtil::MuteTrack(player, "music", true);
    EXPECT_FALSE(music->IsMuted());
}

} // namespace
