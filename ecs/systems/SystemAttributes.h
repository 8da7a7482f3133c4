// ecs/systems/SystemAttributes.h
//
// The attributes system types carry in the type registry, read by the world when it creates systems and by the
// groups when they order their children: the group a system updates in, the systems it updates before or after,
// its interval and graphic level, automatic creation and updating, the always-update mark, and marks the game
// reads (editor only, work-in-mode). Each constructor checks its argument with an argument error naming it.
// EditorOnly is the ECS mark and stays apart from any scripting mark of the same name.
// Threads: immutable once made.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/reflection/Type.h"

namespace ECS {

// An argument that may not be null or zero; the message names it.
class ArgumentNullException : public std::invalid_argument {
public:
    explicit ArgumentNullException(const std::string& name) : std::invalid_argument(name), paramName(name) {}
    std::string paramName;
};

class UpdateInGroupAttribute : public Platform::Reflection::Attribute {
public:
    explicit UpdateInGroupAttribute(const Platform::Reflection::Type* groupType) : GroupType(groupType) {
        if (!groupType)
            throw ArgumentNullException("groupType");
    }
    const Platform::Reflection::Type* GroupType;
};

// A system type the attributed system is ordered against.
class SystemOrderAttribute : public Platform::Reflection::Attribute {
public:
    explicit SystemOrderAttribute(const Platform::Reflection::Type* systemType) : SystemType(systemType) {
        if (!systemType)
            throw ArgumentNullException("systemType");
    }
    const Platform::Reflection::Type* SystemType;
};

class UpdateBeforeAttribute : public SystemOrderAttribute {
public:
    using SystemOrderAttribute::SystemOrderAttribute;
};

class UpdateAfterAttribute : public SystemOrderAttribute {
public:
    using SystemOrderAttribute::SystemOrderAttribute;
};

struct UpdateIntervalData {
    float Interval = 0;
    std::int32_t GraphicLevel = 0;
};

class UpdateIntervalAttribute : public Platform::Reflection::Attribute {
public:
    UpdateIntervalAttribute(float interval, std::int32_t lvl);
    UpdateIntervalData data;
};

class AutoCreateAttribute : public Platform::Reflection::Attribute {};
class AutoUpdateAttribute : public Platform::Reflection::Attribute {};
class AlwaysUpdateAttribute : public Platform::Reflection::Attribute {};
class EditorOnly : public Platform::Reflection::Attribute {};
class ECSDebugOnly : public Platform::Reflection::Attribute {};

class WorkInModeAttributeBase : public Platform::Reflection::Attribute {
public:
    explicit WorkInModeAttributeBase(std::int32_t type) : modeTypeId(type) {}
    std::int32_t modeTypeId;
};
class WorkInModeType : public WorkInModeAttributeBase {
    using WorkInModeAttributeBase::WorkInModeAttributeBase;
};
class WorkInGameType : public WorkInModeAttributeBase {
    using WorkInModeAttributeBase::WorkInModeAttributeBase;
};
class NotWorkInGameType : public WorkInModeAttributeBase {
    using WorkInModeAttributeBase::WorkInModeAttributeBase;
};
class NotWorkInModeType : public WorkInModeAttributeBase {
    using WorkInModeAttributeBase::WorkInModeAttributeBase;
};

} // namespace ECS
