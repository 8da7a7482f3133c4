// Hostile texts for the regular-expression hypertext, shared by its tests and the fuzz target's seeds: each row is
// a name and its markup.
#pragma once
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Vorex::Client::UI::Testing {

// Pieces the random link markup is drawn from.
inline const std::vector<std::string>& HyperTextPieces() {
    static const std::vector<std::string> pieces = {
        "<a href=",  ">",
        "</a>",      "<color=red>",
        "</color>",  "<COLOR=#fff>",
        "<b>",       "</B>",
        "<I>",       "</i>",
        "<size=30>", "</size>",
        "<quad ",    "<quad img=",
        "0",         "7",
        "x",         " size=",
        "20",        " width=",
        "1.5",       " height=",
        "2",         " material=1/>",
        "\n",        " ",
        "中文",      "\xf0\x9f\x98\x80",
        "\xc3\xa9",  "<",
        "/",         "=",
        "\"",
    };
    return pieces;
}

// `count` pieces drawn with a fixed seed, so every run sees the same texts.
inline std::string RandomHyperText(std::mt19937& random, int count) {
    const auto& pieces = HyperTextPieces();
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += pieces[pick(random)];
    return text;
}

inline std::vector<std::pair<std::string, std::string>> HostileHyperText() {
    std::string emoji;
    for (int i = 0; i < 10000; ++i)
        emoji += "\xf0\x9f\x98\x80";
    std::string openLinks;
    for (int i = 0; i < 2000; ++i)
        openLinks += "<a href=" + std::to_string(i) + ">";
    std::mt19937 random(37);
    std::vector<std::pair<std::string, std::string>> rows = {
        {"ImgNotANumber", "<quad img=coin size=20 width=1 height=1 material=1/>"},
        {"ImgOutsideSprites", "<quad img=99 size=20 width=1 height=1 material=1/>"},
        {"ImgBeyondInt", "<quad img=99999999999 size=20 width=1 height=1 material=1/>"},
        {"SizeBeyondFloat", "<quad img=0 size=" + std::string(60, '9') + " width=1 height=9.9 material=1/>"},
        {"PastedEmoji", emoji},
        {"LinksNeverClosed", openLinks},
        {"LinkInsideQuad", "<quad img=<a href=1>0</a> size=20 width=1 height=1 material=1/>"},
        {"EmptyLinkAndParam", "<a href=></a><a href=>x</a>"},
        {"InvalidUtf8", std::string("a\xff<a href=\xc3>\xe2\x82</a><quad img=0 size=2 width=1 height=1 material=1/>")},
    };
    for (int i = 0; i < 4; ++i)
        rows.emplace_back("RandomMarkup" + std::to_string(i), RandomHyperText(random, 60));
    return rows;
}

} // namespace Vorex::Client::UI::Testing
