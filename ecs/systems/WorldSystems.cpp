// The world's system registry: creation by type, template or instance, the type lookup, the sorted list of all
// systems, the auto-update list and the group member types found among the loaded modules.
#include <algorithm>
#include <stdexcept>

#include "ecs/World.h"
#include "ecs/systems/SystemAttributes.h"
#include "ecs/systems/SystemBase.h"
#include "ecs/systems/SystemGroup.h"

namespace ECS {

// Called before each creation by type and each scan. SystemBase is abstract, so AutoCreateSystems
// passes over it; SystemGroup has a constructor and can be created as it is.
void RegisterSystemTypes() {
    Platform::Reflection::TypeRegistry::EnsureModule("ECS.Systems", [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<SystemBase>("ECS.SystemBase").Abstract();
        m.Class<SystemGroup>("ECS.SystemGroup").Base<SystemBase>().Constructor<SystemGroup>();
    });
}

// Higher SystemUpatePriority first, then the earlier created: priorities 5 and 0 give -1, so 5
// leads.
int World::CompareSystemUpate(const SystemBase* s1, const SystemBase* s2) {
    if (s1->SystemUpatePriority != s2->SystemUpatePriority)
        return s1->SystemUpatePriority > s2->SystemUpatePriority ? -1 : 1;
    if (s1->SystemCreatedOrder() != s2->SystemCreatedOrder())
        return s1->SystemCreatedOrder() < s2->SystemCreatedOrder() ? -1 : 1;
    return 0;
}

SystemBase* World::GetExistingSystem(const Platform::Reflection::Type& type) const {
    auto it = m_dicSystemLookup.find(&type);
    return it == m_dicSystemLookup.end() ? nullptr : it->second;
}

// Registers the system under its own type and each base below SystemBase. With C derived from B, a
// C is also found as B, unless B is already taken.
void World::AddTypeLookup(const Platform::Reflection::Type& type, SystemBase* system) {
    const Platform::Reflection::Type& root = Platform::Reflection::TypeOf<SystemBase>();
    for (const Platform::Reflection::Type* t = &type; t && t != &root && t != &Platform::Reflection::Type::Object();
         t = t->BaseType())
        m_dicSystemLookup.emplace(t, system); // the first registered under a base keeps it
}

SystemBase* World::CreateSystem(const Platform::Reflection::Type& type, const std::vector<std::any>& arguments) {
    return CreateSystemInternal(type, arguments);
}

Platform::Reflection::Object* World::CreateSystemObject(const Platform::Reflection::Type& type,
                                                        const std::vector<std::any>& arguments) {
    return CreateSystemInternal(type, arguments);
}

SystemBase* World::CreateSystemInternal(const Platform::Reflection::Type& type,
                                        const std::vector<std::any>& arguments) {
    RegisterSystemTypes();
    // The lookup covers bases: once a C derived from B holds the key B, asking for B returns that
    // C and the arguments are ignored.
    if (SystemBase* existing = GetExistingSystem(type))
        return existing;
    std::unique_ptr<Platform::Reflection::Object> object = type.CreateInstance(arguments);
    auto* system = dynamic_cast<SystemBase*>(object.get());
    if (!system)
        throw std::invalid_argument(kNotSystem + type.FullName());
    // Released only after the cast succeeded; on failure object still owns the instance and
    // deletes it.
    object.release();
    std::unique_ptr<SystemBase> owned(system);
    if (type.HasAttribute<AlwaysUpdateAttribute>())
        owned->m_bAlwaysUpdateSystem = true;
    if (type.HasAttribute<AutoUpdateAttribute>())
        m_autoUpdateSystems.push_back(system);
    return Register(std::move(owned));
}

// Takes over a ready instance. If its type is already found, the passed one is destroyed and
// isAutoUpdate ignored, so callers must go on with the returned pointer. The type's attributes are
// not read on this path.
SystemBase* World::CreateSystem(std::unique_ptr<SystemBase> system, bool isAutoUpdate) {
    if (!system)
        return nullptr;
    if (SystemBase* existing = GetExistingSystem(system->GetType()))
        return existing;
    if (isAutoUpdate)
        m_autoUpdateSystems.push_back(system.get());
    return Register(std::move(system));
}

SystemBase* World::Register(std::unique_ptr<SystemBase> owned) {
    SystemBase* system = owned.get();
    _ownedSystems.emplace_back(owned.release());
    m_lstSystems.push_back(system);
    AddTypeLookup(system->GetType(), system);
    const int order = m_SystemNextIndex++;
    // List and lookup are filled before this call, so code run from it already finds the system.
    // It is handed the order number, which is why the sort comes after it.
    system->CreateInstance(this, order);
    std::stable_sort(m_lstSystems.begin(), m_lstSystems.end(),
                     [](const SystemBase* a, const SystemBase* b) { return CompareSystemUpate(a, b) < 0; });
    return system;
}

void World::DestroySystem(SystemBase* system) {
    if (!system)
        return;
    auto it = m_dicSystemLookup.find(&system->GetType());
    if (it == m_dicSystemLookup.end())
        return;
    RemoveSystemInternal(system);
}

void World::RemoveSystemInternal(SystemBase* system) {
    auto it = std::find(m_lstSystems.begin(), m_lstSystems.end(), system);
    if (it == m_lstSystems.end())
        throw std::invalid_argument(kSystemMissing);
    m_lstSystems.erase(it);
    // Destroyed systems are updated no more.
    m_autoUpdateSystems.erase(std::remove(m_autoUpdateSystems.begin(), m_autoUpdateSystems.end(), system),
                              m_autoUpdateSystems.end());
    // Offers each type key this system held to the remaining ones. With C1 and C2 derived from B
    // and B held by C1, removing C1 frees B and C2 takes it. The system has left m_lstSystems
    // above, so it cannot take its own key again.
    const Platform::Reflection::Type& root = Platform::Reflection::TypeOf<SystemBase>();
    for (const Platform::Reflection::Type* t = &system->GetType();
         t && t != &root && t != &Platform::Reflection::Type::Object(); t = t->BaseType()) {
        auto found = m_dicSystemLookup.find(t);
        if (found == m_dicSystemLookup.end() || found->second != system)
            continue;
        m_dicSystemLookup.erase(found);
        for (SystemBase* other : m_lstSystems) {
            const Platform::Reflection::Type& otherType = other->GetType();
            if (&otherType == t || otherType.IsSubclassOf(*t))
                AddTypeLookup(otherType, other);
        }
    }
    // Comes after the bookkeeping, so that a group destroying its children from here meets lists
    // and lookup already in order. The object is not deleted here.
    system->OnDestroySystem();
    system->updateCount = 0;
}

void World::AutoCreateSystems() {
    RegisterSystemTypes();
    const Platform::Reflection::Type& systemRoot = Platform::Reflection::TypeOf<SystemBase>();
    const Platform::Reflection::Type& groupRoot = Platform::Reflection::TypeOf<SystemGroup>();
    for (const Platform::Reflection::RegisteredModule* module : Platform::Reflection::TypeRegistry::Modules()) {
        for (const Platform::Reflection::Type* type : module->Types()) {
            if (type->IsAbstract() || !type->IsSubclassOf(systemRoot))
                continue;
            if (type->HasAttribute<AutoCreateAttribute>())
                CreateSystemInternal(*type, {});
            // One type may join several groups; an attribute naming null, an abstract type or a
            // non-group is ignored. Types are appended, so a second call lists them again.
            for (const UpdateInGroupAttribute* a : type->GetCustomAttributes<UpdateInGroupAttribute>()) {
                const Platform::Reflection::Type* group = a->GroupType;
                if (group && !group->IsAbstract() && (group == &groupRoot || group->IsSubclassOf(groupRoot)))
                    _groupChildTypeMap[group].push_back(type);
            }
        }
    }
}

// Matches the group's exact type; null stands for no children. The result points into the world's
// map and is not a copy.
const std::vector<const Platform::Reflection::Type*>* World::GetChildSystemInGroup(const SystemGroup& group) const {
    auto it = _groupChildTypeMap.find(&group.GetType());
    if (it == _groupChildTypeMap.end() || it->second.empty())
        return nullptr;
    return &it->second;
}

// Runs in list order, without regard to priority. The size is read each turn, as an update may
// create or destroy systems. An exception is not caught here and ends the pass.
void World::UpdateSystems(float curTime) {
    for (std::size_t i = 0; i < m_autoUpdateSystems.size(); ++i)
        m_autoUpdateSystems[i]->Update(curTime);
}

} // namespace ECS
