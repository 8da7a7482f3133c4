#include "app-core/util/AppCoreTypes.h"

#include "app-core/util/ColorUtils.h"
#include "app-core/util/CommonTypeID.h"
#include "app-core/util/Hash128Ex.h"
#include "app-core/util/IDTool.h"
#include "app-core/util/StringEx.h"
#include "app-core/util/TimeUtils.h"
#include "app-core/util/TypeIDProvider.h"
#include "app-core/util/TypeTool.h"

namespace OrbCore {

const Platform::Reflection::RegisteredModule& AppCoreTypes::Module() {
    return Platform::Reflection::TypeRegistry::EnsureModule(kModuleName, [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<TypeIDProvider>("OrbCore.TypeIDProvider");
        m.Class<CommonTypeIDProvider>("OrbCore.CommonTypeIDProvider");
        m.Class<CommonTypeID>("OrbCore.CommonTypeID");
        m.Class<TypeTool>("OrbCore.TypeTool");
        m.Class<IDTool>("OrbCore.IDTool");
        m.Class<Hash128Ex>("OrbCore.Hash128Ex");
        m.Class<ColorUtils>("OrbCore.ColorUtils");
        m.Class<StringEx>("OrbCore.StringEx");
        m.Class<TimeUtils>("OrbCore.TimeUtils");
    });
}

} // namespace OrbCore
