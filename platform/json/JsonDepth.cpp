/*
 * Bounds bracket nesting in one pass that tracks only the current depth and whether the scan is
 * inside a string.
 */
#include "platform/json/JsonDepth.h"

namespace Platform {

std::optional<std::string> JsonDepthError(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string, so brackets after it
            // stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 1, "[[" fails at offset 1.
            if (++depth > maxDepth)
                return "JSON nested deeper than " + std::to_string(maxDepth) + " levels at offset " + std::to_string(i);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth; // a stray closer is the parser's error, never credit for later openers
        }
    }
    return std::nullopt;
}

} // namespace Platform
