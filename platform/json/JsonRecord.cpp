/*
 * Builds the reader's error messages and throws them as JsonException.
 */
#include "platform/json/JsonRecord.h"

#include <vector>

namespace Platform::detail {

void ThrowJsonTypeError(const JsonPath* path, std::string_view expected) {
    // Paths link from the innermost value outwards, so the links are collected first and printed
    // in reverse: b, [0], a becomes "a[0].b". A null path gives an empty name.
    std::vector<const JsonPath*> chain;
    for (const JsonPath* p = path; p != nullptr; p = p->parent)
        chain.push_back(p);
    std::string where;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->isIndex) {
            where += '[' + std::to_string((*it)->index) + ']';
        } else {
            if (!where.empty())
                where += '.';
            where += (*it)->name;
        }
    }
    throw JsonException("JSON member '" + where + "' must be " + std::string(expected));
}

void ThrowJsonNotAnObject() {
    throw JsonException("JSON text must hold an object at the top level");
}

} // namespace Platform::detail
