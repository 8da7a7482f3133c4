#include "platform/reflection/Type.h"
#include "platform/text/FormatText.h"

#include <algorithm>
#include <string_view>

namespace Platform::Reflection {

const Type& Type::Object() {
    static const Type& root = []() -> const Type& {
        static Type type;
        type.m_name = "Object";
        type.m_fullName = "Object";
        return type;
    }();
    return root;
}

std::vector<const Type*> Type::GetInterfaces() const {
    std::vector<const Type*> found;
    // Depth first through each type's declarations, then the next base up; a contract met twice is listed once.
    auto add = [&found](const Type* contract) {
        if (std::find(found.begin(), found.end(), contract) != found.end())
            return false;
        found.push_back(contract);
        return true;
    };
    std::vector<const Type*> stack;
    for (const Type* type = this; type != nullptr; type = type->m_base) {
        for (auto it = type->m_interfaces.rbegin(); it != type->m_interfaces.rend(); ++it)
            stack.push_back(*it);
        while (!stack.empty()) {
            const Type* contract = stack.back();
            stack.pop_back();
            if (!add(contract))
                continue;
            for (auto it = contract->m_interfaces.rbegin(); it != contract->m_interfaces.rend(); ++it)
                stack.push_back(*it);
        }
    }
    return found;
}

std::vector<const Attribute*> Type::GetAttributes(bool inherit) const {
    std::vector<const Attribute*> found;
    for (const Type* type = this; type != nullptr; type = inherit ? type->m_base : nullptr)
        for (const auto& attribute : type->m_attributes)
            found.push_back(attribute.get());
    return found;
}

std::unique_ptr<Reflection::Object> Type::CreateInstance(const std::vector<std::any>& arguments) const {
    if (!m_abstract) {
        for (const Constructor& constructor : m_constructors) {
            if (constructor.parameters.size() != arguments.size())
                continue;
            bool match = true;
            for (std::size_t i = 0; i < arguments.size() && match; ++i)
                match = *constructor.parameters[i] == arguments[i].type();
            if (match)
                return constructor.make(arguments);
        }
    }
    throw MissingMemberException(FormatText(kMissingConstructor, {m_fullName}));
}

std::vector<const FieldMember*> Type::PublicInstanceFields() const {
    std::vector<const FieldMember*> found;
    for (const Type* type = this; type != nullptr; type = type->m_base)
        for (const FieldMember& field : type->m_fields)
            if (field.isPublic && !field.isStatic && !field.isLiteral)
                found.push_back(&field);
    return found;
}

bool Type::IsSubclassOf(const Type& other) const {
    for (const Type* type = m_base; type != nullptr; type = type->m_base)
        if (type == &other)
            return true;
    return false;
}

bool Type::IsAssignableFrom(const Type& from) const {
    if (&from == this || from.IsSubclassOf(*this))
        return true;
    if (!IsInterface())
        return false;
    const std::vector<const Type*> contracts = from.GetInterfaces();
    return std::find(contracts.begin(), contracts.end(), this) != contracts.end();
}

} // namespace Platform::Reflection
