// Hostile markup shared by the parser tests and the fuzz target's seeds: each row is a name and its markup.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Vorex::Client::UI::Testing {

// The nested row opens 10000 regions inside each other around a single x, deep enough to exhaust
// the stack of a parser that recurses once per region.
inline std::vector<std::pair<std::string, std::string>> HostileMarkup() {
    std::string nested;
    for (int i = 0; i < 10000; ++i)
        nested += "<shadow index=" + std::to_string(i) + ">";
    nested += "x";
    for (int i = 0; i < 10000; ++i)
        nested += "</shadow>";
    // 2147483647 is the largest 32-bit int, and the next row is one more. 1e39 is beyond a float's
    // maximum of about 3.4e38; the two 3.4e38 values each fit but overflow when added.
    return {
        {"LessThanAtTheEnd", "text <"},
        {"TagsWithoutEnd", "<image width=3 <shadow <href"},
        {"OnlyOpenings", std::string(5000, '<') + ">"},
        {"NestedRegions", nested},
        {"HugeSize", "<image width=30 size=2147483647>"},
        {"SizeBeyondInt", "<image width=30 size=2147483648>"},
        {"ZeroSize", "<image width=30 size=0>"},
        {"NaNWidth", "<image width=nan>"},
        {"HugeWidth", "<image width=1e39>"},
        {"MaxFloatWidths", "<image width=3.4e38 offsetx=3.4e38>"},
        {"InvalidUtf8", std::string("a\xff\xfe<image width=\xc3>\xe2\x82<shadow>\xf0\x9f") + "</shadow>"},
        {"EmptyTags", "<><//></><= =>"},
        {"ManyEquals", "<underline a==b c=d=e =f g=>x</underline>"},
    };
}

} // namespace Vorex::Client::UI::Testing
