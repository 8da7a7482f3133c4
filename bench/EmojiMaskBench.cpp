// The emoji mask over 10 MB of mixed chat text (Latin, CJK, emoji), against a plain loop calling ICU's category
// function on the same UTF-16 units, in one run. Both walk the same units (converted before the timed region) and
// keep the units they let through; the peer is the physical limit of a per-unit category check, so the ratio
// should be near 1. Every output is checked: both keep the same units. Prints the ratio (mask / plain loop).
//   EmojiMaskBench
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unicode/uchar.h>

#include "client/ui/controls/InputMaskEmoji.h"
#include "platform/ui/InputField.h"

namespace {

using Vorex::Client::UI::InputMaskEmoji;

const std::u16string& Units() {
    static const std::u16string units = [] {
        const char* pieces[] = {"hello ",
                                "world, ",
                                "\xE4\xBD\xA0\xE5\xA5\xBD",
                                "\xE4\xB8\xAD\xE6\x96\x87 ",
                                "\xF0\x9F\x98\x80",
                                "\xF0\x9F\x91\x8D",
                                "\xE2\x98\xBA",
                                "ok! "};
        std::mt19937 random(7);
        std::string text;
        while (text.size() < 10u * 1024 * 1024)
            text += pieces[random() % std::size(pieces)];
        return Platform::InputField::ToUtf16(text);
    }();
    return units;
}

std::u16string& Kept(bool mask) {
    static std::u16string kept[2];
    return kept[mask ? 1 : 0];
}

void BM_Mask(benchmark::State& state) {
    const auto& units = Units();
    auto& out = Kept(true);
    Vorex::Bench::Measure(state, "mask", [&] {
        out.clear();
        for (char16_t u : units)
            if (char16_t r = InputMaskEmoji::Validate(out, static_cast<int>(out.size()), u))
                out += r;
        return out.size();
    });
}

void BM_PlainIcuLoop(benchmark::State& state) {
    const auto& units = Units();
    auto& out = Kept(false);
    Vorex::Bench::Measure(state, "plain", [&] {
        out.clear();
        for (char16_t u : units) {
            auto type = u_charType(u);
            if (type != U_NON_SPACING_MARK && type != U_SURROGATE && type != U_MODIFIER_SYMBOL &&
                type != U_OTHER_SYMBOL)
                out += u;
        }
        return out.size();
    });
}

BENCHMARK(BM_Mask)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIcuLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    auto a = Vorex::Bench::MedianSeconds("mask");
    auto b = Vorex::Bench::MedianSeconds("plain");
    if (a && b) {
        if (Kept(true) != Kept(false)) {
            std::fprintf(stderr, "EmojiMaskBench: the mask and the plain loop kept different units\n");
            return 1;
        }
        std::printf("emoji mask %.1f ms vs plain ICU loop %.1f ms over %zu UTF-16 units: ratio %.2f\n", *a * 1e3,
                    *b * 1e3, Units().size(), *a / *b);
    }
    return 0;
}
