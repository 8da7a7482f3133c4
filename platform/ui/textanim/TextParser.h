// platform/ui/textanim/TextParser.h
//
// The text-animation layer's markup scan, as rich-text widgets extend it: a text parser that walks the markup
// left to right and offers each tag to a list of tag parsers, the tag-parser base those parsers derive from, the
// marker base for what they record, and the parser of the engine's own rich-text tags (bold, italic, size,
// colour, material, quad), which copies those tags unchanged.
//
// The scan: every '<' that has a '>' later is a tag; the text between them goes to the parsers in order (those
// whose start symbol is '<'), with the running visible-character index, the output being built and the source
// position of the '<'. The first parser that returns true consumes the tag (nothing of it is copied; the parser
// may append text of its own). A tag no parser takes is copied as ordinary characters, and so is a '<' with no
// '>' after it. Every character the scan copies advances the visible-character index by one. Characters are
// Unicode code points of the UTF-8 text (a byte that starts no valid sequence counts as one); positions in the
// text (source positions, output lengths) are byte offsets. Linear in the length of the markup.
// Threads: a parser and its results belong to one thread at a time.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::TextAnimation {

// What a tag parser records about one tag.
class TagMarkerBase {
public:
    virtual ~TagMarkerBase() = default;
    std::string name;
    int charIndex = 0;
    int sourcePosition = 0;
    std::vector<std::string> words;
};

class TagParserBase {
public:
    TagParserBase(char startSymbol, char closingSymbol, char endSymbol)
        : startSymbol(startSymbol), closingSymbol(closingSymbol), endSymbol(endSymbol) {}
    virtual ~TagParserBase() = default;

    const char startSymbol;
    const char closingSymbol;
    const char endSymbol;

    // Runs before every scan; derived parsers call it and then set fresh results.
    virtual void Initialize() {}
    // `inside` is the tag's text without its brackets. True consumes the tag.
    virtual bool ProcessTag(std::string_view inside, int length, int& visibleIndex, std::string& output,
                            int sourcePosition) = 0;
};

// The engine's own rich-text tags: copied to the output unchanged, taking no character index.
class NativeTagParser : public TagParserBase {
public:
    explicit NativeTagParser(bool richTagsEnabled = true) : TagParserBase('<', '/', '>'), m_enabled(richTagsEnabled) {}
    bool ProcessTag(std::string_view inside, int length, int& visibleIndex, std::string& output,
                    int sourcePosition) override;

private:
    bool m_enabled;
};

class TextParser {
public:
    // Runs each parser's Initialize, then scans `markup`; returns the output text. `option` is the layer's
    // parse option (the rich-text widgets pass true); it is kept for their call shape and changes nothing here.
    static std::string Parse(std::string_view markup, bool option, std::span<TagParserBase* const> parsers);
    // Length in bytes of the character (code point) at `at`: 1 for a byte that starts no valid sequence.
    static std::size_t CharLength(std::string_view text, std::size_t at);
};

// ASCII lower case (tag names and keys are ASCII; other bytes stay).
std::string ToLowerAscii(std::string_view text);
// True when `text` begins with `prefix`, ASCII letters compared without regard to case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

} // namespace Platform::TextAnimation
