#include "client/ui/richtext/HyperTextRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace Vorex::Client::UI {
namespace {

pcre2_code* Code(void* code) {
    return static_cast<pcre2_code*>(code);
}

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

} // namespace

HyperTextRegex::HyperTextRegex(const std::string& pattern, std::uint32_t options) {
    // UTF so that case folding and the dot see characters; invalid bytes are skipped over rather than failing
    // the whole text, since chat texts arrive from other players.
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options & IgnoreCase)
        flags |= PCRE2_CASELESS;
    if (options & Singleline)
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument(pattern + ": " + reinterpret_cast<const char*>(message));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // the interpreter serves where the JIT is missing
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &m_groupCount);
    m_code = code;
}

HyperTextRegex::~HyperTextRegex() {
    pcre2_code_free(Code(m_code));
}

std::vector<HyperTextRegex::Match> HyperTextRegex::Matches(std::string_view text) const {
    std::vector<Match> matches;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(Code(m_code), nullptr));
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t start = 0;
    while (start <= text.size()) {
        int rc = pcre2_match(Code(m_code), subject, text.size(), start, 0, data.get(), nullptr);
        if (rc < 0) // no further match, or PCRE2 gave up
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        Match match;
        match.groups.resize(m_groupCount + 1);
        for (std::uint32_t g = 0; g <= m_groupCount; ++g) {
            if (static_cast<int>(g) >= rc || ovector[2 * g] == PCRE2_UNSET)
                continue;
            match.groups[g] = {ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g], true};
        }
        std::size_t end = ovector[1];
        matches.push_back(std::move(match));
        // None of the widget's patterns can match nothing, but a general pattern could: step past it.
        start = end > ovector[0] ? end : end + 1;
    }
    return matches;
}

} // namespace Vorex::Client::UI
