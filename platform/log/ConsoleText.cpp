/*
 * Renders log messages with rich-text markup for a console and keeps them apart from an open
 * progress line. WriteConsoleLine clears that line, trims the message, lets ConsoleStyleOf judge
 * the stream and has ConsoleText build the output. ConsoleText walks from one '<' to the next, and
 * ReadTag decides whether a known tag starts there or the character is plain text. The state
 * shared between calls is one atomic stream pointer, which is set while a progress line is open.
 */
#include "platform/log/ConsoleText.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace Platform {
namespace {

// The engine's rich-text tags; a tag of another name is ordinary text.
constexpr std::array<std::string_view, 22> kTagNames{
    "b",     "i",    "u",    "s",    "color",     "size",  "material", "quad",      "sub",     "sup",    "mark",
    "alpha", "font", "link", "nobr", "lowercase", "align", "indent",   "smallcaps", "voffset", "cspace", "mspace"};

// The name and value are views into the text given to ReadTag, so a Tag must not outlive that
// text.
struct Tag {
    bool closing = false;
    std::string_view name;
    std::string_view value; // after '=', without quotes
    std::size_t length = 0; // of the whole tag, '<' to '>'
};

// Yields nothing unless a complete known tag starts the text. Names must match whole and in lower
// case, so "<bold>" is not taken for "b". For "<color=red>" the name ends at index 6 and '>' is at
// 10, which gives the value "red" and the length 11.
std::optional<Tag> ReadTag(std::string_view text) {
    // text starts with '<'
    Tag tag;
    std::size_t at = 1;
    if (at < text.size() && text[at] == '/') {
        tag.closing = true;
        ++at;
    }
    const std::size_t nameStart = at;
    // The cast matters: std::isalpha is undefined for a negative char, which a UTF-8 byte can be.
    while (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '-'))
        ++at;
    tag.name = text.substr(nameStart, at - nameStart);
    bool known = false;
    for (auto name : kTagNames)
        known = known || name == tag.name;
    if (!known || at >= text.size())
        return std::nullopt;
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(at, close - at);
    // In "<b <i>x" the first '>' belongs to the second tag. Refusing the first '<' here leaves it
    // as text and lets the scan find <i> afterwards.
    if (rest.find_first_of("<\n") != std::string_view::npos)
        return std::nullopt;
    // A closing tag must end right after its name. An opening one may go on with '=' or a space,
    // so "<b,>" stays text.
    if (tag.closing ? !rest.empty() : !(rest.empty() || rest[0] == '=' || rest[0] == ' '))
        return std::nullopt;
    // Attributes after a space, as in "<quad material=1>", are accepted but leave the value empty.
    if (!rest.empty() && rest[0] == '=') {
        tag.value = rest.substr(1);
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (tag.value.size() >= 2 && (tag.value.front() == '"' || tag.value.front() == '\'') &&
            tag.value.back() == tag.value.front())
            tag.value = tag.value.substr(1, tag.value.size() - 2);
    }
    tag.length = close + 1;
    return tag;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The SGR parameters of a colour value: a name the engine knows or #rgb, #rgba, #rrggbb, #rrggbbaa.
std::string ColorCode(std::string_view value) {
    struct Named {
        std::string_view name;
        int r, g, b;
    };
    static constexpr Named kNames[] = {
        {"black", 0, 0, 0},           {"white", 255, 255, 255}, {"red", 255, 0, 0},        {"green", 0, 128, 0},
        {"lime", 0, 255, 0},          {"blue", 0, 0, 255},      {"yellow", 255, 255, 0},   {"cyan", 0, 255, 255},
        {"aqua", 0, 255, 255},        {"magenta", 255, 0, 255}, {"fuchsia", 255, 0, 255},  {"orange", 255, 165, 0},
        {"grey", 128, 128, 128},      {"gray", 128, 128, 128},  {"purple", 128, 0, 128},   {"brown", 165, 42, 42},
        {"lightblue", 173, 216, 230}, {"darkblue", 0, 0, 160},  {"silver", 192, 192, 192}, {"navy", 0, 0, 128},
        {"olive", 128, 128, 0},       {"teal", 0, 128, 128},    {"maroon", 128, 0, 0},
    };
    // -1 marks a component that could not be read. A single one is enough for the fallback below.
    int rgb[3] = {-1, -1, -1};
    if (!value.empty() && value[0] == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() == 3 || hex.size() == 4) {
            // Multiplying by 17 doubles the digit: f becomes 255 and 8 becomes 136, which is 0x88.
            // The loop ends after three digits, so alpha has no effect.
            for (int k = 0; k < 3; ++k)
                rgb[k] = HexDigit(hex[k]) < 0 ? -1 : HexDigit(hex[k]) * 17;
        } else if (hex.size() == 6 || hex.size() == 8) {
            // Reads three pairs, so #ff8000 gives 255, 128, 0. An alpha pair is left out.
            for (int k = 0; k < 3; ++k) {
                const int hi = HexDigit(hex[2 * k]), lo = HexDigit(hex[2 * k + 1]);
                rgb[k] = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
            }
        }
    } else {
        std::string lower(value);
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& named : kNames)
            if (named.name == lower)
                rgb[0] = named.r, rgb[1] = named.g, rgb[2] = named.b;
    }
    if (rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0)
        return "39"; // a colour nobody knows: the terminal's own
    return "38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]);
}

// The on and off parameters of the styles a terminal shows.
struct Style {
    std::string_view name, on, off;
};
// Each style has an off code of its own, so closing bold leaves an open italic on. A full reset
// would end both and the colour too.
constexpr Style kStyles[] = {{"b", "1", "22"}, {"i", "3", "23"}, {"u", "4", "24"}, {"s", "9", "29"}};

// The stream of the open transient line, if any; lines may be written from any thread.
std::atomic<std::FILE*> g_transient{nullptr};

} // namespace

std::string ConsoleText(std::string_view message, ConsoleStyle style) {
    std::string out;
    out.reserve(message.size());
    // A terminal knows just one current text colour, so nesting has to be remembered here.
    std::vector<std::string> colors; // open colours, innermost last
    bool styled = false;
    const auto sgr = [&](std::string_view params) {
        out += "\x1b[";
        out += params;
        out += 'm';
        styled = true;
    };
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t open = message.find('<', at);
        if (open == std::string_view::npos) {
            out += message.substr(at);
            break;
        }
        out += message.substr(at, open - at);
        const auto tag = ReadTag(message.substr(open));
        if (!tag) {
            // Only the '<' is consumed, because the text right after it may still hold a real tag.
            out += '<';
            at = open + 1;
            continue;
        }
        at = open + tag->length;
        if (style != ConsoleStyle::Ansi)
            continue;
        if (tag->name == "color") {
            if (!tag->closing) {
                // An unknown colour is pushed as well, so that its closing tag removes its own
                // entry and not that of the enclosing colour.
                colors.push_back(ColorCode(tag->value));
                sgr(colors.back());
            } else if (!colors.empty()) {
                colors.pop_back();
                // The enclosing colour is sent again, or the terminal's default when none is left.
                // A closing tag without an open colour writes nothing.
                sgr(colors.empty() ? "39" : colors.back());
            }
            continue;
        }
        for (const auto& s : kStyles)
            if (s.name == tag->name)
                sgr(tag->closing ? s.off : s.on);
    }
    // Ends whatever an unclosed tag left on, so that it does not run into later output. Text
    // without any sequence gets no reset.
    if (styled)
        out += "\x1b[0m";
    return out;
}

ConsoleStyle ConsoleStyleOf(std::FILE* stream) {
    // NO_COLOR counts by its presence, even when its value is empty. An unset TERM does not
    // prevent Ansi.
    if (!::isatty(::fileno(stream)) || std::getenv("NO_COLOR"))
        return ConsoleStyle::Plain;
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "dumb" ? ConsoleStyle::Plain : ConsoleStyle::Ansi;
}

void OpenTransientLine(std::FILE* stream) {
    g_transient.store(stream);
}

// Forgets the line without touching the terminal, so the finished progress text stays visible.
void CloseTransientLine() {
    g_transient.store(nullptr);
}

void ClearTransientLine() {
    // The exchange takes the pointer in one step, so when two threads log at once only one of them
    // clears the line. The stream must stay open for as long as it is registered here.
    if (std::FILE* stream = g_transient.exchange(nullptr)) {
        // Returns to the first column and erases to the end of the line.
        std::fputs("\r\x1b[K", stream);
        std::fflush(stream);
    }
}

void WriteConsoleLine(const LogEntry& entry, std::FILE* stream) {
    ClearTransientLine();
    // Some texts end in a space and a line end of their own; on a console that is only an empty line.
    std::string_view message = entry.message;
    // Trimming comes before the markup is read, so a space in front of a final closing tag is
    // kept.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ' || message.back() == '\r'))
        message.remove_suffix(1);
    const std::string text = ConsoleText(message, ConsoleStyleOf(stream));
    std::fprintf(stream, "[%s] %s\n", LogLevelName(entry.level), text.c_str());
    std::fflush(stream);
}

} // namespace Platform
