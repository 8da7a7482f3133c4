// libFuzzer target for deep JSON through every entry that takes JSON from outside (control data, the diff manifest,
// the code manifest, report records, SDK messages, settings and the shell's JSON values, as
// client/shell/tests/OutsideJsonEntries.h lists them). The input is the text as it stands (first byte below 0x80, as
// every JSON text), or a program that builds it (from 0x80 on), so that nesting of hundreds of thousands of levels
// is reachable from a few bytes: each byte is one step, its low three bits the step (open an array, open an object
// member named MethodArgs, close, a string holding brackets, a number, a comma, repeat the last opening n times, n
// being the next two bytes), whatever is open closed at the end.
// Invariants: every entry takes the text or refuses it through its own error type; JsonDepthError refuses exactly
// the texts whose nesting, as the JSON library's own (non-recursive) reader counts it, passes kJsonMaxDepth, and
// each entry refuses those with the depth error. A crash, a stack overflow or a sanitizer report is a finding too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/shell/tests/OutsideJsonEntries.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonDepth.h"

namespace {

constexpr std::size_t kTextLimit = std::size_t{8} << 20;

std::string Built(const std::uint8_t* data, std::size_t size) {
    std::string text;
    std::vector<char> open; // the closer of each open level
    for (std::size_t at = 1; at < size && text.size() < kTextLimit; ++at) {
        switch (data[at] & 7) {
        case 0:
            text += '[';
            open.push_back(']');
            break;
        case 1:
            text += R"({"MethodArgs":)";
            open.push_back('}');
            break;
        case 2:
            if (!open.empty()) {
                text += open.back();
                open.pop_back();
            }
            break;
        case 3:
            text += R"("[{\"]}")";
            break;
        case 4:
            text += '1';
            break;
        case 5:
            text += ',';
            break;
        default: {
            const std::size_t n = at + 2 < size ? (data[at + 1] | std::size_t{data[at + 2]} << 8) : 0;
            at += 2;
            const bool array = open.empty() || open.back() == ']';
            for (std::size_t i = 0; i < n && text.size() < kTextLimit; ++i) {
                text += array ? "[" : R"({"MethodArgs":)";
                open.push_back(array ? ']' : '}');
            }
        }
        }
    }
    if (!open.empty() && open.back() == '}' && (text.empty() || text.back() == ':'))
        text += '1';
    text.append(open.rbegin(), open.rend());
    return text;
}

// The deepest nesting of valid JSON as the library's event reader sees it; none for text that is no JSON.
struct DepthCounter : nlohmann::json_sax<nlohmann::json> {
    int depth = 0, deepest = 0;
    bool Open() {
        deepest = std::max(deepest, ++depth);
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

const char* const kDepthError = "JSON nested deeper than";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text =
        data[0] < 0x80 ? std::string(reinterpret_cast<const char*>(data), size) : Built(data, size);
    const auto tooDeep = Platform::JsonDepthError(text);

    DepthCounter counter;
    if (nlohmann::json::sax_parse(text, &counter))
        Vorex::Fuzz::Check(tooDeep.has_value() == (counter.deepest > Platform::kJsonMaxDepth),
                           "the depth check and the JSON reader disagree at depth " + std::to_string(counter.deepest));

    for (const auto& entry : Vorex::Shell::Testing::OutsideJsonEntries()) {
        const std::string error = entry.refusal(text);
        if (tooDeep)
            Vorex::Fuzz::Check(error.find(kDepthError) != std::string::npos,
                               std::string(entry.name) + " took or refused otherwise a text nested too deep: " + error);
    }
    return 0;
}
