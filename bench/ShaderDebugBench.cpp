// The shader debug tool: parsing a 100,000-line id file into the window's row tree against `grep -P` with the
// same pattern over the same file (the peer only prints the matching lines; ours also builds the maps, the menu and
// the rows), and scrolling the 10,000-row recycled list against filling the visible rows only (a fixed array of
// row objects, no pool, no map: the limit). Both counts are checked: grep's matching lines equal our ids, and the
// list fills the same rows as the baseline. The list also reports its objects alive and the allocations of a
// steady frame (goal: none). Rounds are paired (bench/PairedRuns.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "artcode-debug/shader-debug/ShaderDebug.h"
#include "artcode-debug/shader-debug/ShaderDebugData.h"
#include "artcode-debug/ui/RecycledListView.h"
#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace ArtCode::TATools;
constexpr int kLines = 100000;
constexpr int kRows = 10000;
constexpr float kRowHeight = 30;
constexpr float kViewport = 600;
constexpr float kStep = 37; // pixels per scroll step

// Ids with paths three levels deep, a backslash path every 7th line, a malformed line every 50th.
std::size_t WriteIdFile(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    std::size_t good = 0;
    for (int i = 0; i < kLines; ++i) {
        if (i % 50 == 49) {
            out << "# generated\n";
            continue;
        }
        const char sep = i % 7 == 0 ? '\\' : '/';
        out << "  " << i << "   Group" << i % 40 << sep << "Sub" << i % 13 << sep << "Output" << i << "\n";
        ++good;
    }
    return good;
}

std::size_t GrepLines(const std::string& file) {
    FILE* pipe = ::popen(("grep -P '^\\s*(\\d+)\\s+(.+)\\s*$' '" + file + "'").c_str(), "r");
    std::size_t lines = 0;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        ++lines;
    if (pipe)
        ::pclose(pipe);
    return lines;
}

class FillAdapter : public IListViewAdapter {
public:
    long filled = 0;
    int Count() const override { return kRows; }
    float ItemHeight() const override { return kRowHeight; }
    std::shared_ptr<RecycledListItem> CreateItem(const std::shared_ptr<Platform::RectTransform>& parent) override {
        auto object = Platform::SceneObject::Create<Platform::RectTransform>("row");
        object->GetTransform()->SetParent(parent);
        return object->AddComponent<RecycledListItem>();
    }
    void SetItemContent(RecycledListItem& item) override { filled += item.Position; }
    void OnItemClicked(RecycledListItem&) override {}
};

// The limit: the content moved and the visible rows placed and filled straight into a fixed array of row objects.
long ScrollVisibleOnly(Platform::RectTransform& content, std::vector<std::shared_ptr<RecycledListItem>>& rows,
                       int steps) {
    long filled = 0;
    int top = -1, bottom = -1;
    for (int s = 0; s < steps; ++s) {
        const float position = static_cast<float>(s) * kStep;
        content.SetAnchoredPosition({0, position});
        const int t = std::clamp(static_cast<int>(std::floor((position - 1) / kRowHeight)), 0, kRows - 1);
        const int b = std::clamp(static_cast<int>(std::floor((position + kViewport + 1) / kRowHeight)), 0, kRows - 1);
        for (int i = t; i <= b; ++i)
            if (i < top || i > bottom) {
                auto& row = rows[static_cast<std::size_t>(i) % rows.size()];
                row->Position = i;
                std::static_pointer_cast<Platform::RectTransform>(row->GetTransform())
                    ->SetAnchoredPosition({0, -static_cast<float>(i) * kRowHeight});
                filled += i;
            }
        top = t;
        bottom = b;
    }
    return filled;
}

} // namespace

int main() {
    Vorex::Testing::TempFolder root;
    Platform::ApplicationConfig config;
    config.dataPath = root.Path();
    Platform::Application::Configure(config);
    Platform::Engine engine;
    const std::string file = root.Path() + "/ids.info";
    const std::size_t good = WriteIdFile(file);

    const std::string parse = "Parse of a " + std::to_string(kLines) + "-line id file into the row tree vs grep -P";
    auto& parsePairs = Vorex::Bench::AllPairs()[parse];
    for (int round = 0, rounds = Vorex::Bench::PairCount(15); round < rounds; ++round) {
        std::size_t ours = 0, peer = 0;
        parsePairs.AddOurs(Vorex::Bench::SecondsOf([&] {
            ShaderDebug::LoadIdFile(file);
            ShaderDebugData data;
            data.BuildTree();
            ours = data.outputRows.size();
        }));
        parsePairs.AddPeer(Vorex::Bench::SecondsOf([&] { peer = GrepLines(file); }));
        Vorex::Bench::Check(ours == good && peer == good, "the parse and grep find every id line");
    }
    parsePairs.Print(parse, "ours (ids, maps, menu tree, rows)", "grep -P (a process, matching lines printed)",
                     Vorex::Bench::Pairs::Figure::Time, kLines, "lines");
    Vorex::Bench::PrintTimeGoal(parsePairs, 1.0, "at or ahead of grep -P");

    // The list over 10,000 rows scrolled from top to bottom.
    const int steps = static_cast<int>(kRows * kRowHeight / kStep);
    auto object = Platform::SceneObject::Create<Platform::RectTransform>("list");
    auto list = object->AddComponent<RecycledListView>();
    list->viewportTransform = std::dynamic_pointer_cast<Platform::RectTransform>(object->GetTransform());
    list->viewportTransform->SetSize({400, kViewport});
    auto content = Platform::SceneObject::Create<Platform::RectTransform>("content");
    content->GetTransform()->SetParent(object->GetTransform());
    list->contentTransform = std::dynamic_pointer_cast<Platform::RectTransform>(content->GetTransform());
    FillAdapter adapter;
    list->SetAdapter(&adapter);
    auto baselineObject = Platform::SceneObject::Create<Platform::RectTransform>("baseline content");
    auto baselineContent = std::dynamic_pointer_cast<Platform::RectTransform>(baselineObject->GetTransform());
    std::vector<std::shared_ptr<RecycledListItem>> fixed;
    for (int i = 0; i < static_cast<int>(kViewport / kRowHeight) + 3; ++i)
        fixed.push_back(adapter.CreateItem(baselineContent));

    const std::string scroll = "Scroll of the " + std::to_string(kRows) + "-row recycled list, " +
                               std::to_string(steps) + " steps, vs the visible rows only";
    auto& scrollPairs = Vorex::Bench::AllPairs()[scroll];
    std::size_t most = 0;
    for (int round = 0, rounds = Vorex::Bench::PairCount(15); round < rounds; ++round) {
        long peerFilled = 0;
        list->UpdateList(true);
        adapter.filled = 0;
        scrollPairs.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int s = 1; s < steps; ++s) {
                list->SetScrollPosition(static_cast<float>(s) * kStep);
                most = std::max(most, list->LiveItemCount() + list->PooledItemCount());
            }
        }));
        scrollPairs.AddPeer(
            Vorex::Bench::SecondsOf([&] { peerFilled = ScrollVisibleOnly(*baselineContent, fixed, steps); }));
        // Ours also filled the first screen at UpdateList; the peer's first step fills it.
        long firstScreen = 0;
        for (int i = 0; i <= static_cast<int>((kViewport + 1) / kRowHeight); ++i)
            firstScreen += i;
        Vorex::Bench::Check(adapter.filled + firstScreen == peerFilled, "the list fills the rows the baseline fills");
    }
    scrollPairs.Print(scroll, "ours (recycled list, pooled rows)", "visible rows only (fixed row array)",
                      Vorex::Bench::Pairs::Figure::Time, steps, "steps");
    Vorex::Bench::PrintTimeGoal(scrollPairs, 1.5, "within 1.5x of filling the visible rows only");
    const long steady = Vorex::Bench::AllocationsOf([&] {
        for (int i = 0; i < 100; ++i)
            list->Update();
    });
    std::printf("  objects alive: %zu row objects at most (live and pooled) for %d rows, the baseline %zu; "
                "allocations in 100 steady frames: %ld (goal 0: %s)\n",
                most, kRows, fixed.size(), steady, steady == 0 ? "met" : "NOT met");
    Vorex::Bench::Check(most <= fixed.size() + 2, "the list keeps only visible rows and a few pooled spares");
    return Vorex::Bench::CheckFailures() != 0;
}
