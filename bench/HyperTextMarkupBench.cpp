// Parsing rich-text markup: 10,000 chat lines of mixed markup through the widget's three parsers against a plain
// scan that only finds the "<" positions (the least any tag parser must do), and the parse time of nested
// region markup at 1x, 10x and 100x nesting depth, to show that it grows linearly with the markup. The parser's
// output is checked (markers and ranges counted) so that neither side is optimised away.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/ui/richtext/CHyperTextMarkup.h"

namespace {

using namespace Vorex::Client::UI;

std::vector<std::string> ChatLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back("<b>Player" + std::to_string(i) + "</b>: got <image width=24 size=20 customid=" +
                        std::to_string(i % 7) + "> x" + std::to_string(i % 5) + " <href=item id=" + std::to_string(i) +
                        "><underline color=#ffcc00>Sword of " + std::to_string(i) +
                        "</underline></href> <shadow index=1>wow</shadow>");
    return lines;
}

// Parsers are built anew for each line, so no results carry over from one line to the next, and
// their construction counts in the measured time. The sum returned mixes three things: one per
// line whose parsed text is not empty, the inline markers, and the ranges of each region.
std::size_t ParseAll(const std::vector<std::string>& lines) {
    std::size_t found = 0;
    for (const auto& line : lines) {
        CHyperTextTagParser inlineParser(true, 20);
        CHyperTextRegionTagParser regionParser(true);
        Platform::TextAnimation::NativeTagParser native(true);
        Platform::TextAnimation::TagParserBase* parsers[] = {&inlineParser, &regionParser, &native};
        found += Platform::TextAnimation::TextParser::Parse(line, true, parsers).size() > 0;
        found += inlineParser.results().size();
        for (const auto& [id, region] : regionParser.results())
            found += region.ranges.size();
    }
    return found;
}

// The search resumes at at + 1, since starting at the hit itself would find the same '<' forever.
std::size_t ScanAll(const std::vector<std::string>& lines) {
    std::size_t found = 0;
    for (const auto& line : lines)
        for (auto at = line.find('<'); at != std::string::npos; at = line.find('<', at + 1))
            ++found;
    return found;
}

// Nested(2) gives "<shadow index=0>a<shadow index=1>a</shadow></shadow>". A level takes 25
// characters plus the digits of its index, so the average level grows from about 27 characters at
// depth 100 to about 29 at depth 10,000, which alone lifts the per-level time slightly.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<shadow index=" + std::to_string(i) + ">a";
    for (int i = 0; i < depth; ++i)
        text += "</shadow>";
    return text;
}

constexpr int kBaseDepth = 100;

void BM_ParseChat(benchmark::State& state) {
    // Static, so the lines are built once, before the measured call, and the lambda can use them
    // without a capture.
    static const auto lines = ChatLines();
    Vorex::Bench::Measure(state, "parse", [] { return ParseAll(lines); });
}
void BM_ScanChat(benchmark::State& state) {
    static const auto lines = ChatLines();
    Vorex::Bench::Measure(state, "scan", [] { return ScanAll(lines); });
}
void BM_ParseNested(benchmark::State& state) {
    // The argument is a multiplier: 1, 10 and 100 give 100, 1,000 and 10,000 levels.
    const int depth = static_cast<int>(state.range(0)) * kBaseDepth;
    const std::string markup = Nested(depth);
    // The name carries the multiplier, and main looks up exactly nested1, nested10 and nested100.
    // The callable copies the markup into a new vector on every call, a cost that is also linear
    // in its length.
    Vorex::Bench::Measure(state, "nested" + std::to_string(state.range(0)),
                          [&] { return ParseAll(std::vector<std::string>{markup}); });
}

BENCHMARK(BM_ParseChat)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanChat)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// These arguments are tied to the names and the divisors 10 and 100 in main; change them together.
BENCHMARK(BM_ParseNested)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    using Vorex::Bench::MedianSeconds;
    // A median can be absent, for example when a benchmark filter leaves its run out, so it is
    // dereferenced only after this test.
    if (MedianSeconds("parse") && MedianSeconds("scan"))
        std::printf("10000 chat lines: parse %.2f ms, '<' scan %.2f ms, ratio (ours/baseline time): %.1f\n",
                    *MedianSeconds("parse") * 1e3, *MedianSeconds("scan") * 1e3,
                    *MedianSeconds("parse") / *MedianSeconds("scan"));
    // Dividing by the depth factor gives time per level: 0.10 ms at 1x and 1.20 ms at 10x print
    // 1.20, or 20% more per level.
    if (MedianSeconds("nested1") && MedianSeconds("nested10") && MedianSeconds("nested100"))
        std::printf("nested regions at depth %d, %d, %d: %.3f, %.3f, %.3f ms; per-level time ratio 10x/1x %.2f, "
                    "100x/1x %.2f (1.0 is linear)\n",
                    kBaseDepth, kBaseDepth * 10, kBaseDepth * 100, *MedianSeconds("nested1") * 1e3,
                    *MedianSeconds("nested10") * 1e3, *MedianSeconds("nested100") * 1e3,
                    *MedianSeconds("nested10") / *MedianSeconds("nested1") / 10,
                    *MedianSeconds("nested100") / *MedianSeconds("nested1") / 100);
    return 0;
}
