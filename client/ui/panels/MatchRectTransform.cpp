/*
 * Sizes and scales UI content against a target rectangle that is looked up on first use and then
 * cached. MatchRectTransform seeds its native size in Refresh, and creation, resizing, a new
 * parent, a mode change or a screen turn all lead to DoMatch, which sets the size and then
 * corrects the horizontal position. The two scale matchers take their original scale in Start and
 * multiply it by the ratio from TargetRatio.
 */
#include "client/ui/panels/MatchRectTransform.h"

#include "client/uikit/TransformExtension.h"
#include "client/ui/panels/MatchUI.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIParticle.h"

namespace {

// The root canvas rectangle above `transform` or its parent's rectangle, as the matchers choose.
std::shared_ptr<Platform::RectTransform> FindTarget(const std::shared_ptr<Platform::Transform>& transform,
                                                    bool byRoot) {
    if (!transform)
        return nullptr;
    if (byRoot)
        return Vorex::Shell::TransformExtension::GetRootRectTransform(transform);
    // Null when there is no parent or the parent is not a rectangle; callers then leave the size
    // or scale alone.
    return std::dynamic_pointer_cast<Platform::RectTransform>(transform->GetParent());
}

} // namespace

namespace Tarsel {

// onChangeSizeDeltaHandler is not copied, so a clone reports its size to nobody until a handler is
// set on it.
MatchRectTransform::MatchRectTransform(const MatchRectTransform& other)
    : Platform::UIBehaviour(other), matchByRootRectTransform(other.matchByRootRectTransform),
      nativeSize(other.nativeSize), nativeScale(other.nativeScale), matchMode(other.matchMode),
      inEditorUpdate(other.inEditorUpdate) {}

void MatchRectTransform::Refresh() {
    rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    if (!rectTransform)
        return;
    // Both anchors share one point because DoMatch writes target lengths straight into the size
    // delta.
    rectTransform->SetAnchorMin({0.5f, 0.5f});
    rectTransform->SetAnchorMax({0.5f, 0.5f});
    rectTransform->SetLocalPosition(Platform::Vector3::Zero());
    rectTransform->SetSizeDelta(nativeSize * nativeScale);
    DoMatch();
}

void MatchRectTransform::IsExpand(bool isExpand) {
    matchMode = isExpand ? MatchMode::Expand : MatchMode::Shrink;
    DoMatch();
}

void MatchRectTransform::DoMatch() {
    // Setting the size can raise OnRectTransformDimensionsChange, which calls DoMatch again;
    // isOnMatch stops that recursion. A DoMatch call from inside the size handler is ignored for
    // the same reason.
    if (isOnMatch || !rectTransform)
        return;
    if (!matchRectTransform)
        matchRectTransform = FindTarget(rectTransform, matchByRootRectTransform);
    if (!matchRectTransform)
        return;
    isOnMatch = true;
    auto target = matchRectTransform->GetRect();
    matchW = target.width;
    matchH = target.height;
    // Both axes must be covered, and the mode plays no part here: Shrink keeps the native size
    // too. A 2400 by 1080 target is wider than the default 2048, so it goes on to the scaling
    // below.
    if (matchW <= nativeSize.x * nativeScale && matchH <= nativeSize.y * nativeScale) {
        rectTransform->SetSizeDelta(nativeSize * nativeScale);
        if (onChangeSizeDeltaHandler)
            onChangeSizeDeltaHandler(rectTransform->GetSizeDelta());
        isOnMatch = false;
        BlanceSafeArea();
        return;
    }
    matchAspectRatio = matchW / matchH;
    // The aspect comes from the current size, which Refresh set from nativeSize, not from
    // nativeSize itself.
    size = rectTransform->GetSizeDelta();
    aspectRatio = size.x / size.y;
    bool expand = matchMode == MatchMode::Expand;
    // A 2048 by 2048 rectangle and a 2400 by 1080 target have aspects 1 and 2.22, so the last case
    // applies: Expand gives 2400 by 2400, Shrink 1080 by 1080.
    if (aspectRatio == matchAspectRatio)
        size = {matchW, matchH};
    else if (aspectRatio > matchAspectRatio)
        size =
            expand ? Platform::Vector2{aspectRatio * matchH, matchH} : Platform::Vector2{matchW, matchW / aspectRatio};
    else
        size =
            expand ? Platform::Vector2{matchW, matchW / aspectRatio} : Platform::Vector2{aspectRatio * matchH, matchH};
    rectTransform->SetSizeDelta(size);
    BlanceSafeArea();
    if (onChangeSizeDeltaHandler)
        onChangeSizeDeltaHandler(size);
    isOnMatch = false;
}

void MatchRectTransform::BlanceSafeArea() {
    auto owner = GetSceneObject();
    auto match = owner ? owner->GetComponentInParent<Vorex::Client::UI::MatchUI>() : nullptr;
    if (!match || !rectTransform)
        return;
    auto own = rectTransform->GetLocalPosition();
    rectTransform->SetLocalPosition({-match->GetTransform()->GetLocalPosition().x, own.y, own.z});
}

void MatchRectTransform::Start() {
    m_orientationListener = Vorex::Client::UI::UICanvasRoot::OnScreenOrientationChangeEvent().AddListener(
        [this] { OnScreenOrientationChange(); });
}

void MatchRectTransform::OnDestroy() {
    // The listener captures a bare this, so it must not outlive the object.
    Vorex::Client::UI::UICanvasRoot::OnScreenOrientationChangeEvent().RemoveListener(m_orientationListener);
    m_orientationListener = 0;
}

void MatchRectTransform::OnTransformParentChanged() {
    // The cached target belongs to the old place in the hierarchy, so it is looked up again.
    matchRectTransform.reset();
    DoMatch();
}

} // namespace Tarsel

namespace Vorex::Client::UI {

std::optional<Platform::Vector2> ScaleMatchBase::TargetRatio() {
    // A target that was set beforehand is used as it is, without a search.
    if (!matchRectTransform)
        matchRectTransform = FindTarget(GetTransform(), matchByRootRectTransform);
    if (!matchRectTransform)
        return std::nullopt;
    auto target = matchRectTransform->GetRect();
    matchW = target.width;
    matchH = target.height;
    // A 2400 by 1080 target over the default size gives 1.25 and 1.
    return Platform::Vector2{matchW / size.x, matchH / size.y};
}

void ScaleMatch::Start() {
    auto scale = GetTransform()->GetLocalScale();
    origin = {scale.x, scale.y};
    Run();
}

void ScaleMatch::Run() {
    auto ratio = TargetRatio();
    if (!ratio)
        return;
    // Multiplies origin and not the current scale, so repeated runs do not compound.
    temp = {ratio->x * origin.x, ratio->y * origin.y};
    // Flat UI: the z scale is set to 0 as the matcher always has.
    GetTransform()->SetLocalScale({temp.x, temp.y, 0});
}

void UIParticleScaleMatch::Start() {
    uiParticle = GetComponent<Platform::UIParticle>();
    if (uiParticle)
        origin = uiParticle->Scale3D();
    Run();
}

void UIParticleScaleMatch::Run() {
    if (!Platform::IsAlive(uiParticle))
        return;
    auto ratio = TargetRatio();
    if (!ratio)
        return;
    // Unlike in ScaleMatch, the depth scale keeps its original value.
    temp = {ratio->x * origin.x, ratio->y * origin.y, origin.z};
    uiParticle->SetScale3D(temp);
}

} // namespace Vorex::Client::UI
