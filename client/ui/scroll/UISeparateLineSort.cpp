/*
 * Start does all the work once, so a count or line set later has no effect.
 */
#include "client/ui/scroll/UISeparateLineSort.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Framework::UI {

void UISeparateLineSort::Start() {
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    if (!rect || !lineTransform || !lineTransform->GetSceneObject())
        return;
    // A width of 410 with count 3 gives 410 / 4 = 102.5, cut to 102, and lines at 102, 204 and
    // 306.
    const int step = static_cast<int>(rect->GetRect().width / static_cast<float>(count + 1));
    lineTransform->SetLocalPosition({static_cast<float>(step), 0, 0});
    for (int i = 1; i < count; ++i) {
        auto copy = Platform::Object::Instantiate(lineTransform->GetSceneObject(), rect);
        copy->GetTransform()->SetLocalPosition({static_cast<float>((i + 1) * step), 0, 0});
    }
}

} // namespace Vorex::Framework::UI
