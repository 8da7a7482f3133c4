/*
 * Builds a generic type's full name from its definition and arguments.
 */
#include "client/serialization/model/TypeOf.h"

namespace Kavo::Serialization::detail {

// Definition D with arguments A and B gives D[[A],[B]]; A alone gives D[[A]].
std::string GenericName(const char* definition, std::initializer_list<Type> arguments) {
    std::string name = definition;
    name += '[';
    bool first = true;
    for (Type argument : arguments) {
        if (!first)
            name += ',';
        first = false;
        name += '[';
        name += argument->FullName();
        name += ']';
    }
    name += ']';
    return name;
}

} // namespace Kavo::Serialization::detail
