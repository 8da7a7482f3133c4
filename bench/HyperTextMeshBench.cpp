// Mesh population of rich text with outline (eight copies) and shadow over all of it, against the same text
// without effects and against the plain population followed by a reference outline and shadow that appends
// each quad's copies to a new list in one pass. At 250, 1,000 and 4,000 characters: the ratios must stay flat
// as the text grows (the effects must not grow quadratically). Every side's vertex count is checked.
// Then 200 KB of '<' (none closed: every one is a glyph) against 200 KB of letters, no effects: the tag scan of the
// layout must stay linear, so the ratio must stay within 2.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/ui/richtext/CHyperText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace {

using Vorex::Client::UI::CHyperText;

Platform::Engine& TheEngine() {
    static Platform::Engine engine;
    return engine;
}

std::shared_ptr<CHyperText> MakeText() {
    TheEngine();
    auto o = Platform::SceneObject::Create<Platform::RectTransform>("Text");
    std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform())->SetSize(100000, 100000);
    auto text = o->AddComponent<CHyperText>();
    text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSansMono", 20));
    text->SetFontSize(20);
    text->m_BestFitOutlineParam = {CHyperText::BestFitOutlineParam{}};
    text->m_ShadowParam = {CHyperText::ShadowParam{}};
    return text;
}

std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

// The reference: one pass that appends, per quad of a six-vertex stream, its shifted copies and then the quad.
std::size_t ReferenceEffects(const std::vector<Platform::UIVertex>& stream) {
    static std::vector<Platform::UIVertex> outlined, shadowed;
    const float d = 1;
    const Platform::Vector2 shifts[] = {{d, -d}, {d, d}, {-d, -d}, {-d, d}, {d, 0}, {-d, 0}, {0, -d}, {0, d}};
    outlined.clear();
    for (std::size_t q = 0; q + 6 <= stream.size(); q += 6) {
        for (auto s : shifts)
            for (std::size_t k = 0; k < 6; ++k) {
                auto v = stream[q + k];
                v.position.x += s.x;
                v.position.y += s.y;
                outlined.push_back(v);
            }
        outlined.insert(outlined.end(), stream.begin() + static_cast<long>(q),
                        stream.begin() + static_cast<long>(q) + 6);
    }
    shadowed.clear();
    for (std::size_t b = 0; b + 54 <= outlined.size(); b += 54) {
        for (std::size_t k = 0; k < 54; ++k) {
            auto v = outlined[b + k];
            v.position.x += 1;
            v.position.y -= 1;
            shadowed.push_back(v);
        }
        shadowed.insert(shadowed.end(), outlined.begin() + static_cast<long>(b),
                        outlined.begin() + static_cast<long>(b) + 54);
    }
    return shadowed.size();
}

int g_withEffects[3], g_plain[3];
std::size_t g_reference[3];
const int kSizes[] = {250, 1000, 4000};

void BM_Effects(benchmark::State& state) {
    int i = static_cast<int>(state.range(0));
    static auto text = MakeText();
    text->SetText("<bestfitoutline index=0><shadow index=0>" + Letters(kSizes[i]) + "</shadow></bestfitoutline>");
    Vorex::Bench::Measure(state, "effects" + std::to_string(i), [&] {
        text->ForceMeshUpdate();
        return g_withEffects[i] = text->Mesh().CurrentIndexCount();
    });
}

void BM_Plain(benchmark::State& state) {
    int i = static_cast<int>(state.range(0));
    static auto text = MakeText();
    text->SetText(Letters(kSizes[i]));
    Vorex::Bench::Measure(state, "plain" + std::to_string(i), [&] {
        text->ForceMeshUpdate();
        return g_plain[i] = text->Mesh().CurrentIndexCount();
    });
}

void BM_PlainThenReference(benchmark::State& state) {
    int i = static_cast<int>(state.range(0));
    static auto text = MakeText();
    text->SetText(Letters(kSizes[i]));
    std::vector<Platform::UIVertex> stream;
    Vorex::Bench::Measure(state, "reference" + std::to_string(i), [&] {
        text->ForceMeshUpdate();
        text->Mesh().GetUIVertexStream(stream);
        return g_reference[i] = ReferenceEffects(stream);
    });
}

// 200 KB of text without effects, laid out and meshed; the stream's vertex count is kept for the check.
constexpr int kLongText = 200'000;
int g_longText[2];

void LongText(benchmark::State& state, int which, const std::string& text) {
    static std::shared_ptr<CHyperText> widgets[2];
    if (!widgets[which]) {
        widgets[which] = MakeText();
        widgets[which]->m_BestFitOutlineParam.clear();
        widgets[which]->m_ShadowParam.clear();
    }
    widgets[which]->SetText(text);
    Vorex::Bench::Measure(state, which ? "long brackets" : "long letters", [&] {
        widgets[which]->ForceMeshUpdate();
        return g_longText[which] = widgets[which]->Mesh().CurrentIndexCount();
    });
}

void BM_LongLetters(benchmark::State& state) {
    LongText(state, 0, Letters(kLongText));
}

void BM_LongBrackets(benchmark::State& state) {
    LongText(state, 1, std::string(kLongText, '<'));
}

BENCHMARK(BM_Effects)->DenseRange(0, 2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain)->DenseRange(0, 2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThenReference)->DenseRange(0, 2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLetters)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongBrackets)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!Platform::Font::FindOSFontFile("DejaVuSansMono")) {
        std::printf("DejaVuSansMono is not installed (scripts/setup installs fonts-dejavu-core)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds(15);
    benchmark::Shutdown();
    using Vorex::Bench::MedianSeconds;
    for (int i = 0; i < 3; ++i) {
        auto e = MedianSeconds("effects" + std::to_string(i)), p = MedianSeconds("plain" + std::to_string(i)),
             r = MedianSeconds("reference" + std::to_string(i));
        if (!e || !p || !r)
            continue;
        if (static_cast<std::size_t>(g_withEffects[i]) != g_reference[i] || g_plain[i] != kSizes[i] * 6)
            std::printf("MISMATCH at %d characters: effects %d, reference %zu, plain %d stream vertices\n", kSizes[i],
                        g_withEffects[i], g_reference[i], g_plain[i]);
        std::printf("%d characters: outline+shadow %.2f ms, no effects %.2f ms, plain + reference %.2f ms; "
                    "ratio ours/no effects %.2f, ours/reference %.2f\n",
                    kSizes[i], *e * 1e3, *p * 1e3, *r * 1e3, *e / *p, *e / *r);
    }
    if (g_longText[0] != kLongText * 6 || g_longText[1] != g_longText[0])
        std::printf("MISMATCH at 200 KB: letters %d, brackets %d stream vertices (both must be %d)\n", g_longText[0],
                    g_longText[1], kLongText * 6);
    Vorex::Bench::PrintRoundRatio("200 KB of unclosed '<' against 200 KB of letters, laid out and meshed",
                                  "long brackets", "long letters", "at most 2");
    return 0;
}
