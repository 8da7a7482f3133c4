/*
 * Checks that the logging raycaster adds its hit to the result list like a normal raycaster and
 * writes the list to the log just for an eligible click.
 */
#include "client/ui/controls/UIRayCaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/tests/UITestSupport.h"
#include "platform/log/Log.h"

namespace Vorex::Client::UI {
namespace {

class UIRayCasterTest : public Testing::UITest {};

TEST_F(UIRayCasterTest, LogsEveryHitOfTheListOnlyForAClick) {
    MakeCanvasRoot();
    auto logging = canvasObject->AddComponent<UIRayCaster>();
    MakeRect("Bag", canvasObject, Local({300, 300}))->AddComponent<Platform::Image>();
    // Stands for a hit that another raycaster put into the list first. It must be logged as well,
    // ahead of this raycaster's own hit.
    Platform::RaycastResult earlier;
    earlier.gameObject = Platform::SceneObject::Create("FromAnotherRaycaster");

    struct Case {
        int clickCount;
        bool eligible;
        bool logs;
    };
    // Logging needs both conditions: a click count of at least 1 and eligibility. The first two
    // cases each break one of them.
    for (const auto& c : {Case{0, true, false}, Case{1, false, false}, Case{1, true, true}, Case{2, true, true}}) {
        // A new capture for each case keeps the lines of earlier cases out of the comparison.
        Platform::LogCapture log;
        Platform::PointerEventData data;
        data.position = {300, 300};
        data.clickCount = c.clickCount;
        data.eligibleForClick = c.eligible;
        std::vector<Platform::RaycastResult> results{earlier};
        logging->Raycast(data, results);
        // The hit is appended whether or not it is logged, so logging does not alter the raycast.
        ASSERT_EQ(results.size(), 2u);
        std::vector<std::string> lines;
        for (const auto& e : log.Entries())
            lines.push_back(e.message);
        auto expected = c.logs
                            ? std::vector<std::string>{UIRayCaster::kHitHeader, "Hit FromAnotherRaycaster", "Hit Bag"}
                            : std::vector<std::string>{};
        EXPECT_EQ(lines, expected) << "clickCount " << c.clickCount << " eligible " << c.eligible;
    }
}

} // namespace
} // namespace Vorex::Client::UI
