// client/ui/panels/ReferenceContainer.h
//
// ReferenceContainer and CustomReferenceContainer — plain holders of references for the hot-loaded code;
// nothing in this layer reads them. ReferenceContainer clears its lists when destroyed.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIParticle.h"

namespace Vorex::Client::UI {

class ReferenceContainer : public Platform::Behaviour {
public:
    class AnimatorElement {
    public:
        std::shared_ptr<Platform::Animator> animator;
        std::string defaultStateName;
    };

    std::vector<std::shared_ptr<Platform::Animation>> animations;
    std::vector<AnimatorElement> animators;
    std::vector<std::shared_ptr<Platform::UIParticle>> uips;
    std::vector<std::shared_ptr<Platform::ParticleSystem>> particleSystems;
    std::vector<std::shared_ptr<Platform::GraphicRaycaster>> graphicRaycasters;

    void OnDestroy() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

class CustomReferenceContainer : public Platform::Behaviour {
public:
    class GraphicElement {
    public:
        std::shared_ptr<Platform::Graphic> graphic;
        Platform::Color originColor;
    };

    bool isSaveGraphic = false;
    std::vector<GraphicElement> graphicElements;

    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

} // namespace Vorex::Client::UI
