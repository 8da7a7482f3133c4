// Scene commands and the routine task without a bundle: names, states, callbacks and their text.
#include "framework/asset/bundle/SceneCommand.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/asset/bundle/SceneLoadTask.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LoadSceneMode;

// The base carries the case's name, which is why each value below starts with an inner pair of
// braces; CaseName turns it into the test's name.
struct NameCase : Vorex::Testing::NamedCase {
    const char* path;
    const char* sceneName;
};

class SceneCommandName : public ::testing::TestWithParam<NameCase> {};

// Only the scene name is cut down: "Assets/Scenes/Main.scene" gives "Main", while ScenePath must
// still return the path exactly as it was passed.
TEST_P(SceneCommandName, IsTheLastPartWithoutTheSceneExtension) {
    SceneUnloadCommand command(GetParam().path);
    EXPECT_EQ(command.SceneName(), GetParam().sceneName);
    EXPECT_EQ(command.ScenePath(), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Paths, SceneCommandName,
                         ::testing::Values(NameCase{{"FolderAndExtension"}, "Assets/Scenes/Main.scene", "Main"},
                                           NameCase{{"NoFolder"}, "Main.scene", "Main"},
                                           NameCase{{"NoExtension"}, "Assets/Main", "Main"}),
                         Vorex::Testing::CaseName{});

TEST(SceneCommand, ALoadCommandReportsProgressThenFinishesOnceAndSwallowsWhatItsCallbackThrows) {
    // The callback is null, yet the type reads AsyncLoad: a null callback given with a parameter
    // does not make the command a routine load. Before it begins, the command is Pending with
    // frame 0.
    SceneLoadCommand fresh("Assets/Main.scene", LoadSceneMode::Additive, nullptr, std::string("p"));
    EXPECT_EQ(fresh.ToString(),
              "SceneLoadCommand - type:AsyncLoad, sceneName:Main, state:Pending, mode:Additive, frameId:0, param:p");

    std::vector<std::pair<bool, float>> got;
    SceneLoadCommand command(
        "Main.scene", LoadSceneMode::Single,
        [&](bool isDone, float progress, const std::any& param) {
            // The parameter arrives as the std::any it was stored in. A wrong type would make
            // any_cast throw, the command would swallow that too, and the missing entry in `got`
            // would fail the test.
            EXPECT_EQ(std::any_cast<int>(param), 7);
            // Recorded before the throw, so both calls leave an entry. The second entry shows that
            // the fault in the progress call did not keep FinishCommand from reporting {true,
            // 1.0}.
            got.emplace_back(isDone, progress);
            throw std::runtime_error("callback fault");
        },
        7);
    command.BeginExecuteCommand();
    EXPECT_EQ(command.State(), SceneCommandBase::CommandState::Doing);
    command.UpdateCommandProgress(0.25f);
    command.FinishCommand();
    EXPECT_EQ(command.State(), SceneCommandBase::CommandState::Done);
    EXPECT_EQ(got, (std::vector<std::pair<bool, float>>{{false, 0.25f}, {true, 1.0f}}));

    // Without callback and parameter the command is a routine load. It is never begun here, and
    // FinishCommand still takes it to Done.
    SceneLoadCommand routine("Main.scene", LoadSceneMode::Single);
    EXPECT_EQ(routine.CmdType(), SceneCommandBase::CommandType::RoutineLoad);
    routine.UpdateCommandProgress(0.5f);
    routine.FinishCommand(); // no callback: silent
    EXPECT_EQ(routine.State(), SceneCommandBase::CommandState::Done);

    int unloads = 0;
    // The sum grows by 1 for a call with isDone true and by 0 for any other, so the final 1 counts
    // completions.
    SceneUnloadCommand unload(12, "Main.scene", [&](bool isDone, float, const std::any&) { unloads += isDone; }, {});
    EXPECT_EQ(unload.Scene(), 12);
    EXPECT_EQ(unload.CmdType(), SceneCommandBase::CommandType::AsyncUnload);
    unload.UpdateCommandProgress(0.5f); // unloads report no progress
    unload.FinishCommand();
    EXPECT_EQ(unloads, 1);
    // A command made from the path alone has no scene handle and answers kNoScene.
    EXPECT_EQ(SceneUnloadCommand("Main.scene").Scene(), SceneUnloadCommand::kNoScene);
}

TEST(SceneLoadRoutineTask, WithoutABundleTaskIsReadyAtTheFirstUpdateAndReportsNoBundleProgress) {
    int reports = 0;
    SceneLoadRoutineTask task(
        "Main", LoadSceneMode::Additive, [&](float) { ++reports; }, nullptr);
    // Having no bundle task does not make the task ready by itself; readiness is worked out in
    // UpdateLoadProgress.
    EXPECT_FALSE(task.IsBundleReadly());
    task.UpdateLoadProgress();
    EXPECT_TRUE(task.IsBundleReadly());
    EXPECT_FALSE(task.ErrorMsg());
    EXPECT_EQ(reports, 0);
    task.FinishTask();
    EXPECT_TRUE(task.IsDone());
    // The null progress callback is what is refused: the task above was also built with a null
    // bundle task and did not throw.
    EXPECT_THROW(SceneLoadRoutineTask("Main", LoadSceneMode::Additive, nullptr, nullptr), std::invalid_argument);
}

} // namespace
