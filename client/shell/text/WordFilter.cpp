#include "client/shell/text/WordFilter.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <utility>

#include "client/serialization/shared/Utf16.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

std::u16string Upper(std::u16string text) {
    for (char16_t& unit : text)
        unit = static_cast<char16_t>(u_toupper(unit)); // a surrogate half maps to itself
    return text;
}

std::string Escaped(std::string_view word) {
    std::string out;
    for (char c : word) {
        switch (c) {
        case '\\':
        case '*':
        case '+':
        case '?':
        case '|':
        case '{':
        case '[':
        case '(':
        case ')':
        case '^':
        case '$':
        case '.':
        case '#':
        case ' ':
            out += '\\';
            out += c;
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The listed words upper-cased as UTF-16, made once per list (SetWords) and kept beside it.
std::vector<std::u16string>& Needles() {
    static std::vector<std::u16string> needles;
    return needles;
}

// Which listed words occur in a text: one automaton over the upper-cased words (each text unit upper-cased by the
// class table on the way in), so a text costs one pass whatever the length of the list. It only narrows the list:
// Filter then masks the words found, in list order, on the text as earlier words left it. Masking only turns units
// into "*", so a word without "*" can only match where it already matched in the text as given; the words with a "*"
// (which can match masked text) are always tried.
class WordIndex {
public:
    void Build(const std::vector<std::u16string>& needles) {
        *this = WordIndex();
        m_class.assign(0x10000, 0);
        std::vector<std::uint32_t> classOfUpper(0x10000, 0);
        for (const std::u16string& needle : needles)
            for (char16_t unit : needle)
                if (classOfUpper[unit] == 0)
                    classOfUpper[unit] = m_classes++;
        static const std::vector<char16_t> upperOf = [] {
            std::vector<char16_t> table(0x10000);
            for (std::uint32_t unit = 0; unit < 0x10000; ++unit)
                table[unit] = static_cast<char16_t>(u_toupper(static_cast<UChar32>(unit)));
            return table;
        }();
        for (std::uint32_t unit = 0; unit < 0x10000; ++unit)
            m_class[unit] = classOfUpper[upperOf[unit]];

        std::vector<std::vector<std::pair<std::uint32_t, std::int32_t>>> children(1);
        std::vector<std::vector<std::uint32_t>> ends(1);
        for (std::uint32_t index = 0; index < needles.size(); ++index) {
            if (needles[index].empty())
                continue;
            std::int32_t state = 0;
            for (char16_t unit : needles[index]) {
                const std::uint32_t c = classOfUpper[unit];
                auto& edges = children[state];
                auto edge = std::find_if(edges.begin(), edges.end(), [c](const auto& e) { return e.first == c; });
                if (edge == edges.end()) {
                    const auto next = static_cast<std::int32_t>(children.size());
                    edges.emplace_back(c, next);
                    children.emplace_back();
                    ends.emplace_back();
                    state = next;
                } else {
                    state = edge->second;
                }
            }
            ends[state].push_back(index);
            if (needles[index].find(u'*') != std::u16string::npos)
                m_starWords.push_back(index);
        }

        const std::size_t states = children.size();
        m_fail.assign(states, 0);
        m_output.assign(states, -1);
        m_endsBegin.assign(states + 1, 0);
        for (std::size_t s = 0; s < states; ++s) {
            m_endsBegin[s + 1] = m_endsBegin[s] + static_cast<std::uint32_t>(ends[s].size());
            m_ends.insert(m_ends.end(), ends[s].begin(), ends[s].end());
            std::sort(children[s].begin(), children[s].end());
        }
        // Breadth first, so a state's failure (a shorter suffix) is complete before the state itself.
        std::vector<std::int32_t> order{0};
        for (std::size_t at = 0; at < order.size(); ++at) {
            const std::int32_t s = order[at];
            for (const auto& [c, child] : children[s]) {
                std::int32_t fail = m_fail[s];
                if (s != 0) {
                    while (fail != 0 && !Child(children, fail, c))
                        fail = m_fail[fail];
                    const std::int32_t next = Child(children, fail, c);
                    fail = next ? next : 0;
                }
                m_fail[child] = fail;
                m_output[child] = m_endsBegin[fail] != m_endsBegin[fail + 1] ? fail : m_output[fail];
                order.push_back(child);
            }
        }
        // Dense rows (one step per unit) while they stay small; a list of thousands of distinct ideographs keeps
        // the sparse edges and follows failures instead.
        if (states * m_classes <= kDenseLimit) {
            m_next.assign(states * m_classes, 0);
            for (const std::int32_t s : order) {
                std::int32_t* row = &m_next[static_cast<std::size_t>(s) * m_classes];
                if (s != 0)
                    std::copy_n(&m_next[static_cast<std::size_t>(m_fail[s]) * m_classes], m_classes, row);
                for (const auto& [c, child] : children[s])
                    row[c] = child;
            }
        } else {
            m_children = std::move(children);
        }
    }

    // Appends the list index of every word that occurs in `units` (duplicates included).
    template <class Unit> void Find(std::basic_string_view<Unit> units, std::vector<std::uint32_t>& found) const {
        if (m_classes == 1)
            return;
        std::int32_t s = 0;
        const bool dense = !m_next.empty();
        for (const Unit unit : units) {
            const std::uint32_t c = m_class[static_cast<std::make_unsigned_t<Unit>>(unit)];
            if (dense) {
                s = m_next[static_cast<std::size_t>(s) * m_classes + c];
            } else {
                std::int32_t next = c ? Child(m_children, s, c) : 0;
                while (c && !next && s != 0) {
                    s = m_fail[s];
                    next = Child(m_children, s, c);
                }
                s = next;
            }
            if (s == 0)
                continue;
            for (std::int32_t t = m_endsBegin[s] != m_endsBegin[s + 1] ? s : m_output[s]; t > 0; t = m_output[t])
                found.insert(found.end(), m_ends.begin() + m_endsBegin[t], m_ends.begin() + m_endsBegin[t + 1]);
        }
    }

    const std::vector<std::uint32_t>& StarWords() const { return m_starWords; }

private:
    static constexpr std::size_t kDenseLimit = std::size_t{1} << 22;

    static std::int32_t Child(const std::vector<std::vector<std::pair<std::uint32_t, std::int32_t>>>& children,
                              std::int32_t s, std::uint32_t c) {
        const auto& edges = children[s];
        const auto edge = std::lower_bound(edges.begin(), edges.end(), std::pair<std::uint32_t, std::int32_t>{c, 0});
        return edge != edges.end() && edge->first == c ? edge->second : 0;
    }

    std::vector<std::uint32_t> m_class;     // per UTF-16 unit: its upper case's class, 0 for none in the list
    std::uint32_t m_classes = 1;            // class 0 included
    std::vector<std::int32_t> m_fail;       // per state: the longest proper suffix that is a state
    std::vector<std::int32_t> m_output;     // per state: the longest proper suffix that ends a word, or -1/0
    std::vector<std::uint32_t> m_endsBegin; // per state: its words in m_ends, [begin, next state's begin)
    std::vector<std::uint32_t> m_ends;      // list indices of the words ending at each state
    std::vector<std::int32_t> m_next;       // dense: states x classes
    std::vector<std::vector<std::pair<std::uint32_t, std::int32_t>>> m_children; // sparse: sorted edges
    std::vector<std::uint32_t> m_starWords;                                      // words holding a "*", in list order
};

WordIndex& Index() {
    static WordIndex index;
    return index;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "WordFilter", [] {
        WordFilter::filterWordArray.reset();
        WordFilter::pattern.clear();
        Needles().clear();
        Index() = WordIndex();
    });

// The rules of ProcessStr, in their regular-expression syntax, case-insensitive; "%" and "-" are ordinary
// characters here: in ordinary text only the line-feed rules and the trim have an effect.
constexpr std::array kProcessRules = {
    "<script[%a%A]->[%a%A]-</script>",
    "<style[%a%A]->[%a%A]-</style>",
    "<[%a%A]->",
    "\n\r",
    "%s+\n",
    "\n+",
    "\n%s+",
    "^%s+",
};

// Matching budget of one rule over one text. The interpreter (no JIT) keeps its backtracking frames on the heap,
// never on the stack; the rules are fixed-length or single-character repeats, which need one frame whatever the
// text's length, so these limits are far above what any text asks of them.
constexpr std::uint32_t kRuleHeapLimitKiB = 1024;
constexpr std::uint32_t kRuleDepthLimit = 1000;

// The rules compiled once, byte by byte (no UTF mode: case-insensitive over ASCII letters only, as the rules
// always were), and the match context that bounds them.
class ProcessRules {
public:
    ProcessRules() : m_context(pcre2_match_context_create(nullptr), pcre2_match_context_free) {
        pcre2_set_heap_limit(m_context.get(), kRuleHeapLimitKiB);
        pcre2_set_depth_limit(m_context.get(), kRuleDepthLimit);
        for (const char* rule : kProcessRules) {
            int error = 0;
            PCRE2_SIZE offset = 0;
            m_codes.emplace_back(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rule), PCRE2_ZERO_TERMINATED,
                                               PCRE2_CASELESS, &error, &offset, nullptr),
                                 pcre2_code_free);
        }
    }

    // Every rule in order, each removing all its matches (left to right, not overlapping) from what the earlier
    // rules left. A rule that exceeded its budget would leave the text as it found it.
    std::string Apply(std::string text) const {
        std::string out;
        for (const auto& code : m_codes) {
            if (!code)
                continue;
            out.resize(text.size() + 1); // removing matches never lengthens the text
            PCRE2_SIZE length = out.size();
            const int rc =
                pcre2_substitute(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                 PCRE2_SUBSTITUTE_GLOBAL, nullptr, m_context.get(), reinterpret_cast<PCRE2_SPTR>(""), 0,
                                 reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
            if (rc < 0)
                continue;
            out.resize(length);
            text.swap(out);
        }
        return text;
    }

private:
    std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> m_context;
    std::vector<std::unique_ptr<pcre2_code, void (*)(pcre2_code*)>> m_codes;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void WordFilter::SetWords(std::string_view word) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = word.find('|', start);
        words.emplace_back(word.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i)
        joined += (i ? "|" : "") + std::string("\\b") + Escaped(words[i]) + "\\b";
    std::vector<std::u16string> needles;
    for (const std::string& w : words)
        needles.push_back(Upper(Kavo::Shared::Util::ToUtf16(w)));
    filterWordArray = std::move(words);
    pattern = std::move(joined);
    Index().Build(needles);
    Needles() = std::move(needles);
}

std::string WordFilter::Filter(std::string_view input, bool) {
    if (!filterWordArray)
        return std::string(input);
    const WordIndex& index = Index();
    // ASCII text is its own UTF-16 units, so it is searched as it is and, with no word in it, returned as it is.
    const bool ascii =
        std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::u16string text;
    std::vector<std::uint32_t> found;
    if (ascii) {
        index.Find(input, found);
    } else {
        text = Kavo::Shared::Util::ToUtf16(input);
        index.Find(std::u16string_view(text), found);
    }
    found.insert(found.end(), index.StarWords().begin(), index.StarWords().end());
    if (found.empty())
        return ascii ? std::string(input) : Kavo::Shared::Util::ToUtf8(text);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (ascii)
        text.assign(input.begin(), input.end());
    // The upper-cased copy is kept in step with the text: a masked unit is "*" in both.
    std::u16string upper = Upper(text);
    for (const std::uint32_t word : found) {
        const std::u16string& needle = Needles()[word];
        std::size_t at = upper.find(needle);
        while (at != std::u16string::npos) {
            text.replace(at, needle.size(), needle.size(), u'*');
            upper.replace(at, needle.size(), needle.size(), u'*');
            at = upper.find(needle, at + needle.size());
        }
    }
    return Kavo::Shared::Util::ToUtf8(text);
}

std::string WordFilter::ProcessStr(std::string_view inputStr) {
    if (inputStr.empty())
        return std::string(inputStr);
    static const ProcessRules rules;
    const std::string text = rules.Apply(std::string(inputStr));
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::int32_t WordFilter::StrLen(std::string_view inputStr) {
    std::int32_t width = 0;
    for (char16_t unit : Kavo::Shared::Util::ToUtf16(inputStr))
        width += unit < 0x80 ? 1 : 2;
    return width;
}

} // namespace Vorex::Shell
