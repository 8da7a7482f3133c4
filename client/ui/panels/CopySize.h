// client/ui/panels/CopySize.h
//
// CopySize — gives another rectangle the fitted size of its own plus margins: whenever its own rectangle changes
// size, the target's size delta becomes (width + appendWidth, height + appendHeight), each own axis read as the
// layout's preferred size when the content size fitter fits that axis to it, else as the own size delta. The own
// rectangle and fitter are taken on each enable; before the first enable a size change does nothing.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/ui/UIBehaviour.h"

namespace Platform {
class ContentSizeFitter;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class CopySize : public Platform::UIBehaviour {
public:
    std::shared_ptr<Platform::RectTransform> needCopyRectTransform;
    float appendWidth = 10;
    float appendHeight = 11;

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    std::shared_ptr<Platform::RectTransform> rectTransform;
    std::shared_ptr<Platform::ContentSizeFitter> contentSizeFitter;
};

} // namespace Vorex::Client::UI
