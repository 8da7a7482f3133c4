// quality-levels/CustomSetting.h
//
// CustomSetting — the base of every per-level setting of a performance data pack: an engine asset object (its
// name is the one the pack stores) with a fixed display name and an active switch (true when made; only active
// settings run when a whole level is applied). SetToDefaultConfig and ApplyCustomSetting are the two virtual
// steps; the base does nothing in either. Initialize runs SetToDefaultConfig.
// CustomSettingTypes — the setting classes a stored pack may name: each registers its type name with a factory
// that makes a default setting and lays the stored members over it (JsonRecord rules, so a member of the wrong
// JSON type refuses it). A stored setting of a type nobody registered refuses the pack (the pack's reader names
// the field).
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/json/JsonDocument.h"
#include "platform/json/JsonRecord.h"

namespace ArtCode::TATools {

class CustomSetting : public Platform::ScriptableObject {
public:
    CustomSetting() : Platform::ScriptableObject("") {}
    explicit CustomSetting(std::string displayName)
        : Platform::ScriptableObject(""), displayName(std::move(displayName)) {}

    std::string displayName;
    bool active = true;

    virtual void SetToDefaultConfig() {}
    virtual void ApplyCustomSetting() {}

    const std::string& GetDisplayName() const { return displayName; }
    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }
    void Initialize() { SetToDefaultConfig(); }

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CustomSetting, displayName),
                               PLATFORM_JSON_FIELD(CustomSetting, active));
    }
};

class CustomSettingTypes {
public:
    // Makes the setting stored in `node` (an object); throws (JsonException, naming the member) for a bad shape.
    using Factory = std::function<std::shared_ptr<CustomSetting>(Platform::JsonReadNode node)>;

    static void Register(std::string typeName, Factory factory);
    // Registers T (default-made, then its described members read from the stored object).
    template <class T> static void RegisterType(std::string typeName) {
        Register(std::move(typeName), [](Platform::JsonReadNode node) {
            auto setting = std::make_shared<T>();
            Platform::JsonRecord::ReadNode(node, *setting);
            return std::shared_ptr<CustomSetting>(setting);
        });
    }
    // The factory of a type, or null when none is registered.
    static const Factory* Find(const std::string& typeName);
};

} // namespace ArtCode::TATools
