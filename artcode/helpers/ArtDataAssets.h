// artcode/helpers/ArtDataAssets.h
//
// The art tools' data holders, read only by authoring tools outside the client, so only their shape is fixed:
// MaterialPropertyBlockChecker (per-renderer property overrides to inspect; its renderer is looked up on the same
// object on first access), Elvora::MaterialPostProcessorSetting (the authoring-time material post-processor's
// settings; hasChange is true when made and set again by every edit, MarkChanged), and Framework::TreeInstanceProperty
// (a tree instance's colour and palette indices, with the shaders that support per-instance tree colour).
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"

namespace ArtCode::TATools {

class MaterialPropertyBlockChecker : public Platform::Behaviour {
public:
    enum class PropertyType : std::int32_t { Float = 0, Int = 1, Color = 2, Vector = 3, Matrix = 4, Texture = 5 };
    struct PropertyField {
        std::int32_t materialIndex = -1;
        std::string propertyName;
        PropertyType propertyType = PropertyType::Float;
    };

    std::vector<PropertyField> properties;

    // The renderer on this object, looked up on first access.
    std::shared_ptr<Platform::Renderer> Renderer() {
        if (!m_renderer)
            m_renderer = GetComponent<Platform::Renderer>();
        return m_renderer;
    }

private:
    std::shared_ptr<Platform::Renderer> m_renderer;
};

} // namespace ArtCode::TATools

namespace Elvora {

class MaterialPostProcessorSetting : public Platform::ScriptableObject {
public:
    struct IntProperty {
        bool Active = false;
        std::string Name;
        std::int32_t Value = 0;
    };
    struct FloatProperty {
        bool Active = false;
        std::string Name;
        float Value = 0;
    };
    struct VectorProperty {
        bool Active = false;
        std::string Name;
        Platform::Vector4 Value{};
    };
    struct CustomShaderSetting {
        bool enabled = false;
        std::shared_ptr<Platform::Object> shader;
        bool enableDepthPrepass = false;
        std::vector<std::string> enablekeywords;
        std::vector<IntProperty> intProperties;
        std::vector<FloatProperty> floatProperties;
        std::vector<VectorProperty> vectorProperties;
    };

    MaterialPostProcessorSetting() : Platform::ScriptableObject("MaterialPostProcessorSetting") {}

    bool enableMaterialPostProcessor = false;
    std::vector<std::string> forceDisableKeywords;
    std::vector<CustomShaderSetting> allShaders;
    bool hasChange = true;

    // What an edit of the asset's values does.
    void MarkChanged() { hasChange = true; }
};

} // namespace Elvora

namespace Framework {

class TreeInstanceProperty : public Platform::Behaviour {
public:
    // The pipeline's batching test shader is the third of the set.
    static inline const std::set<std::string> shaders = {"Lumdor/MiniPBR/PBR_Metallic_Emission_Wind",
                                                         "Lumdor/Special/Billboard", "Elvora/SRPBatcherTest"};

    Platform::Color color{1, 1, 1, 1};
    std::int32_t colorPaletteIndex = -1;
    std::int32_t colorIndex = -1;
};

} // namespace Framework
