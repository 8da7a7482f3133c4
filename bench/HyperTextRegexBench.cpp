// Setting 1,000 chat lines with links and image quads on the regular-expression hypertext, against running the
// same PCRE2 patterns over the same lines without the widget: the twelve passes the setter makes (four rich tags,
// quads and links over the markup; four rich tags, quads and image quads over the rewritten text), so the ratio
// is what the widget's own work (rewriting, index correction, parsing the quads) costs on top of the matching.
// Both sides' outputs are checked: the widget's link and image counts, the peer's match count.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/ui/richtext/HyperText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace {

using Vorex::Client::UI::HyperText;
using Vorex::Client::UI::HyperTextRegex;

constexpr int kLines = 1000;

const std::vector<std::string>& ChatLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kLines; ++i)
            out.push_back("<b>Player" + std::to_string(i) + "</b>: <color=#ffcc00>sells</color> <a href=item_" +
                          std::to_string(i) + ">Sword of " + std::to_string(i) +
                          "</a> for <quad img=" + std::to_string(i % 2) +
                          " size=20 width=1 height=1.5 material=1/> 30, see <a href=shop>the shop</a> <i>now</i>");
        return out;
    }();
    return lines;
}

struct Widget {
    Platform::Engine engine;
    std::shared_ptr<Platform::SceneObject> object = Platform::SceneObject::Create<Platform::RectTransform>("Chat");
    std::shared_ptr<HyperText> text = object->AddComponent<HyperText>();
    Widget() { text->sprites = {std::make_shared<Platform::Sprite>("a"), std::make_shared<Platform::Sprite>("b")}; }
};

Widget& TheWidget() {
    static Widget widget;
    return widget;
}

std::size_t SetAll() {
    auto& text = *TheWidget().text;
    std::size_t found = 0;
    for (const auto& line : ChatLines()) {
        text.SetText(line);
        found += text.HrefList().size() + text.ImgList().size();
    }
    return found;
}

std::size_t MatchAll() {
    const HyperTextRegex* overMarkup[] = {&HyperText::mColorRichReg, &HyperText::mBRichReg,    &HyperText::mIRichReg,
                                          &HyperText::mSizeRichReg,  &HyperText::mQuadRichReg, &HyperText::mHrefRegex};
    const HyperTextRegex* overOutput[] = {&HyperText::mColorRichReg, &HyperText::mBRichReg,
                                          &HyperText::mIRichReg,     &HyperText::mSizeRichReg,
                                          &HyperText::mQuadRichReg,  &HyperText::mQuadImageRichReg};
    std::size_t found = 0;
    for (const auto& line : ChatLines()) {
        for (const auto* regex : overMarkup)
            found += regex->Matches(line).size();
        for (const auto* regex : overOutput)
            found += regex->Matches(line).size();
    }
    return found;
}

void BM_SetChatLines(benchmark::State& state) {
    Vorex::Bench::Measure(state, "widget", SetAll);
}
void BM_PatternsAlone(benchmark::State& state) {
    Vorex::Bench::Measure(state, "patterns", MatchAll);
}

BENCHMARK(BM_SetChatLines)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternsAlone)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    auto a = Vorex::Bench::MedianSeconds("widget");
    auto b = Vorex::Bench::MedianSeconds("patterns");
    if (a && b) {
        // Per line: two links and one image for the widget; for the peer six matches over the markup (colour,
        // bold, italic, quad, two links) and five over the second pass (the four but size, quad, image quad).
        if (SetAll() != 3u * kLines || MatchAll() != 11u * kLines) {
            std::fprintf(stderr, "HyperTextRegexBench: unexpected output (%zu links and images, %zu matches)\n",
                         SetAll(), MatchAll());
            return 1;
        }
        std::printf("hypertext set %.2f ms vs the same patterns alone %.2f ms over %d chat lines: ratio %.2f\n",
                    *a * 1e3, *b * 1e3, kLines, *a / *b);
    }
    return 0;
}
