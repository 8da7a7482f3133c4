// The word filter over 10,000 chat lines with a 2,000-word list, against `grep -o -i -F -f words lines` over the
// same lines and words, in one run. The peer finds and prints every match (fixed strings, case-insensitive, one
// pass with its multi-pattern matcher); ours masks every match, word by word, per UTF-16 code unit. Both read the
// lines from memory or the page cache (the files are written before the timed region). Every output is checked: the
// count of masked words equals grep's count of matches. Rounds are paired (bench/PairedRuns.h); prints the
// ratio (ours / grep; above 1 means slower) with its spread beside the goal.
// A second row runs ProcessStr's line rules over the same lines (every fifth with line feeds and rule matches in
// it) on PCRE2's interpreter against the same rules on the standard library's engine, the form they replace (which
// overflows the stack on long texts, so the lines stay short); every line's result is compared.
//   WordFilterBench
#include "bench/PairedRuns.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "client/shell/tests/TextRuleOracles.h"
#include "client/shell/text/WordFilter.h"

namespace {

using Vorex::Shell::WordFilter;

constexpr int kLines = 10000;
constexpr int kWords = 2000;

struct Corpus {
    std::vector<std::string> words;
    std::vector<std::string> lines;
    std::string wordsFile, linesFile;
};

std::string Word(std::mt19937& random) {
    std::string w;
    const int length = 5 + static_cast<int>(random() % 4);
    for (int i = 0; i < length; ++i)
        w += static_cast<char>('a' + random() % 26);
    return w;
}

const Corpus& Data() {
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(31);
        for (int i = 0; i < kWords; ++i)
            c.words.push_back("x" + Word(random)); // "x" keeps listed words apart from the filler text
        for (int i = 0; i < kLines; ++i) {
            std::string line;
            for (int k = 0; k < 8; ++k)
                line += Word(random) + " ";
            if (i % 10 == 0)
                line += c.words[random() % kWords]; // one line in ten carries a listed word
            c.lines.push_back(line);
        }
        const auto folder = std::filesystem::temp_directory_path() / "vorex-word-filter-bench";
        std::filesystem::create_directories(folder);
        c.wordsFile = (folder / "words.txt").string();
        c.linesFile = (folder / "lines.txt").string();
        std::ofstream words(c.wordsFile), lines(c.linesFile);
        for (const auto& w : c.words)
            words << w << "\n";
        for (const auto& l : c.lines)
            lines << l << "\n";
        return c;
    }();
    return corpus;
}

// Ours: every line filtered; the count of lines that came back masked.
std::size_t FilterAll(const Corpus& c) {
    std::size_t masked = 0;
    for (const auto& line : c.lines)
        masked += WordFilter::Filter(line, true) != line;
    return masked;
}

// ProcessStr over every line; the total length of the results.
std::size_t ProcessAll(const std::vector<std::string>& lines, bool standardEngine) {
    std::size_t length = 0;
    for (const auto& line : lines)
        length +=
            (standardEngine ? Vorex::Shell::Testing::ProcessStrAsWritten(line) : WordFilter::ProcessStr(line)).size();
    return length;
}

// The peer: grep's count of printed matches.
std::size_t GrepAll(const Corpus& c) {
    FILE* pipe = ::popen(("grep -o -i -F -f '" + c.wordsFile + "' '" + c.linesFile + "'").c_str(), "r");
    std::size_t found = 0;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        ++found;
    if (pipe)
        ::pclose(pipe);
    return found;
}

} // namespace

int main() {
    const Corpus& c = Data();
    std::string list;
    for (const auto& w : c.words)
        list += (list.empty() ? "" : "|") + w;
    WordFilter::SetWords(list);
    const std::string what =
        "Filter of " + std::to_string(kLines) + " lines with " + std::to_string(kWords) + " words vs grep -o -i -F -f";
    auto& pairs = Vorex::Bench::AllPairs()[what];
    for (int round = 0, rounds = Vorex::Bench::PairCount(21); round < rounds; ++round) {
        std::size_t masked = 0, found = 0;
        pairs.AddOurs(Vorex::Bench::SecondsOf([&] { masked = FilterAll(c); }));
        pairs.AddPeer(Vorex::Bench::SecondsOf([&] { found = GrepAll(c); }));
        if (found != masked || found == 0) {
            std::fprintf(stderr, "WordFilterBench: grep found %zu matches, the filter masked %zu lines\n", found,
                         masked);
            return 1;
        }
    }
    pairs.Print(what, "ours (every line masked word by word)", "grep (a process, every match printed)",
                Vorex::Bench::Pairs::Figure::Time, kLines, "lines");
    std::printf("  goal: ratio at most 1.0 (at or ahead of grep): %s\n",
                pairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median <= 1.0 ? "met" : "MISSED");

    std::vector<std::string> texts = c.lines;
    for (std::size_t i = 0; i < texts.size(); i += 5)
        texts[i] = "  " + texts[i] + "\n\n<a->%ss\n" + texts[(i + 1) % texts.size()] + "\n";
    for (const auto& text : texts)
        if (WordFilter::ProcessStr(text) != Vorex::Shell::Testing::ProcessStrAsWritten(text)) {
            std::fprintf(stderr, "WordFilterBench: ProcessStr differs from its rules on the standard engine\n");
            return 1;
        }
    const std::string rules = "ProcessStr of " + std::to_string(kLines) + " lines vs its rules on std::regex";
    auto& rulePairs = Vorex::Bench::AllPairs()[rules];
    for (int round = 0, rounds = Vorex::Bench::PairCount(21); round < rounds; ++round) {
        std::size_t ours = 0, peer = 0;
        rulePairs.AddOurs(Vorex::Bench::SecondsOf([&] { ours = ProcessAll(texts, false); }));
        rulePairs.AddPeer(Vorex::Bench::SecondsOf([&] { peer = ProcessAll(texts, true); }));
        if (ours != peer || ours == 0) {
            std::fprintf(stderr, "WordFilterBench: ProcessStr gave %zu bytes, the standard engine %zu\n", ours, peer);
            return 1;
        }
    }
    rulePairs.Print(rules, "ours (PCRE2 interpreter, heap frames)", "std::regex (the same rules)",
                    Vorex::Bench::Pairs::Figure::Time, kLines, "lines");
    std::printf("  goal: ratio at most 1.0 (no slower than the engine it replaces): %s\n",
                rulePairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median <= 1.0 ? "met" : "MISSED");
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "vorex-word-filter-bench");
    return 0;
}
