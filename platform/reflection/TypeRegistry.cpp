#include "platform/reflection/TypeRegistry.h"

#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace Platform::Reflection {

namespace {

struct Table {
    std::recursive_mutex mutex; // a module's declaration may ask for another module first
    std::deque<RegisteredModule> modules;
    std::unordered_map<std::string, const Type*> byFullName;
    std::unordered_map<std::type_index, const Type*> byTypeInfo;
};

Table& Registry() {
    static Table table;
    return table;
}

std::string ShortName(const std::string& fullName) {
    const std::size_t dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

} // namespace

TypeBuilder& TypeBuilder::Base(const Type& base) {
    m_module.m_types[m_index].base = &base;
    return *this;
}

TypeBuilder& TypeBuilder::Implements(const Type& contract) {
    m_module.m_types[m_index].interfaces.push_back(&contract);
    return *this;
}

TypeBuilder& TypeBuilder::Field(FieldMember field) {
    m_module.m_types[m_index].fields.push_back(std::move(field));
    return *this;
}

TypeBuilder& TypeBuilder::Property(PropertyMember property) {
    m_module.m_types[m_index].properties.push_back(std::move(property));
    return *this;
}

TypeBuilder& TypeBuilder::Member(std::string name, std::int64_t value) {
    m_module.m_types[m_index].members.push_back({std::move(name), value});
    return *this;
}

TypeBuilder& TypeBuilder::Abstract() {
    m_module.m_types[m_index].abstract = true;
    return *this;
}

TypeBuilder& TypeBuilder::Attribute(std::shared_ptr<const Reflection::Attribute> attribute) {
    m_module.m_types[m_index].attributes.push_back(std::move(attribute));
    return *this;
}

TypeBuilder& TypeBuilder::Constructor(Reflection::Constructor constructor) {
    m_module.m_types[m_index].constructors.push_back(std::move(constructor));
    return *this;
}

TypeBuilder ModuleBuilder::Declare(Type& type, std::string fullName, TypeKind kind) {
    return Declare(type, std::move(fullName), kind, nullptr);
}

TypeBuilder ModuleBuilder::Declare(Type& type, std::string fullName, TypeKind kind, const std::type_info* info) {
    m_types.push_back({&type, std::move(fullName), kind, {}, {}, {}, {}, {}, info, false, {}, {}});
    return TypeBuilder(*this, m_types.size() - 1);
}

const RegisteredModule& TypeRegistry::RegisterModule(const std::string& name,
                                                     const std::function<void(ModuleBuilder&)>& declare) {
    Table& table = Registry();
    std::lock_guard lock(table.mutex);
    if (FindModule(name) != nullptr)
        throw std::logic_error(kModuleTwice + name);
    ModuleBuilder builder;
    if (declare)
        declare(builder);

    // Check everything before anything is written, so a refused module leaves no trace.
    std::unordered_set<const Type*> seen;
    std::unordered_set<std::string> names;
    for (const ModuleBuilder::Pending& p : builder.m_types) {
        if (p.type->IsRegistered() || p.type == &Type::Object() || !seen.insert(p.type).second)
            throw std::logic_error(kTypeTwice + p.fullName);
        if (table.byFullName.count(p.fullName) != 0 || !names.insert(p.fullName).second)
            throw std::logic_error(kNameTwice + p.fullName);
    }

    std::vector<const Type*> types;
    int order = 0;
    for (ModuleBuilder::Pending& p : builder.m_types) {
        Type& type = *p.type;
        type.m_name = ShortName(p.fullName);
        type.m_fullName = p.fullName;
        type.m_kind = p.kind;
        type.m_base = p.kind != TypeKind::Class ? nullptr : p.base != nullptr ? p.base : &Type::Object();
        type.m_interfaces = std::move(p.interfaces);
        type.m_members = std::move(p.members);
        type.m_fields = std::move(p.fields);
        type.m_properties = std::move(p.properties);
        type.m_abstract = p.abstract;
        type.m_attributes = std::move(p.attributes);
        type.m_constructors = std::move(p.constructors);
        type.m_module = name;
        type.m_order = order++;
        table.byFullName.emplace(type.m_fullName, &type);
        if (p.info != nullptr)
            table.byTypeInfo.emplace(std::type_index(*p.info), &type);
        types.push_back(&type);
    }
    return table.modules.emplace_back(name, std::move(types));
}

const RegisteredModule& TypeRegistry::EnsureModule(const std::string& name,
                                                   const std::function<void(ModuleBuilder&)>& declare) {
    std::lock_guard lock(Registry().mutex);
    if (const RegisteredModule* module = FindModule(name))
        return *module;
    return RegisterModule(name, declare);
}

std::vector<const RegisteredModule*> TypeRegistry::Modules() {
    Table& table = Registry();
    std::lock_guard lock(table.mutex);
    std::vector<const RegisteredModule*> modules;
    for (const RegisteredModule& module : table.modules)
        modules.push_back(&module);
    return modules;
}

const RegisteredModule* TypeRegistry::FindModule(std::string_view name) {
    Table& table = Registry();
    std::lock_guard lock(table.mutex);
    for (const RegisteredModule& module : table.modules)
        if (module.Name() == name)
            return &module;
    return nullptr;
}

const Type* TypeRegistry::Find(std::string_view fullName) {
    Table& table = Registry();
    std::lock_guard lock(table.mutex);
    auto it = table.byFullName.find(std::string(fullName));
    return it == table.byFullName.end() ? nullptr : it->second;
}

} // namespace Platform::Reflection

namespace Platform::Reflection {

const Type* TypeRegistry::Find(const std::type_info& info) {
    Table& table = Registry();
    std::lock_guard lock(table.mutex);
    auto it = table.byTypeInfo.find(std::type_index(info));
    return it == table.byTypeInfo.end() ? nullptr : it->second;
}

} // namespace Platform::Reflection
