/*
 * Registers the library's types with the platform's reflection registry as one module, giving each
 * a full name and a kind. Ordinary classes, interfaces and the enum are registered through their
 * C++ type. Class templates have no single C++ type, so they go through a small helper that
 * declares the template's own definition, and two helper namespaces are represented by static type
 * objects. The names are plain strings, so renaming a C++ type does not change its registered
 * name.
 */
#include "app-core/util/AppCoreTypes.h"

#include "app-core/codec/ByteArray.h"
#include "app-core/codec/ByteArrayPool.h"
#include "app-core/collections/BetterList.h"
#include "app-core/collections/Comparers.h"
#include "app-core/collections/RyList.h"
#include "app-core/collections/RyQueue.h"
#include "app-core/collections/RyRingQueue.h"
#include "app-core/collections/RyStack.h"
#include "app-core/collections/SerDictionary.h"
#include "app-core/collections/StructArray.h"
#include "app-core/collections/SwapQueue.h"
#include "app-core/pools/CommonObjectPool.h"
#include "app-core/pools/ConcurrentObjectPool.h"
#include "app-core/pools/ContainerPools.h"
#include "app-core/pools/ObjectPool.h"
#include "app-core/pools/PoolObjectItem.h"
#include "app-core/pools/UnsafeArrayPool.h"
#include "app-core/util/ColorUtils.h"
#include "app-core/util/CommonTypeID.h"
#include "app-core/util/Hash128Ex.h"
#include "app-core/util/IDTool.h"
#include "app-core/util/StringEx.h"
#include "app-core/util/TimeUtils.h"
#include "app-core/util/TypeIDProvider.h"
#include "app-core/util/TypeTool.h"

namespace OrbCore {

namespace {

using Platform::Reflection::ModuleBuilder;
using Platform::Reflection::Type;
using Platform::Reflection::TypeKind;

// The helper namespaces are types of the table with no C++ type of their own.
Type& ArrayUtilsType() {
    // A function-local static gives every call the same object, so its address can serve as the
    // identity of the entry. It is created on first use, which avoids depending on the
    // initialisation order of other source files.
    static Type type;
    return type;
}
Type& ListExtType() {
    // Needs an object of its own: sharing one with the other helper namespace would put two names
    // on a single type.
    static Type type;
    return type;
}

// Accepts templates whose parameters are all types, however many there are; one with a value
// parameter, such as a size, would not match. The kind is passed in by the caller because nothing
// here derives it from the template.
template <template <class...> class Template> void Definition(ModuleBuilder& m, const char* fullName, TypeKind kind) {
    m.Declare(AppCoreTypes::DefinitionOf<Template>(), fullName, kind);
}

} // namespace

// The callback captures nothing and fills the module only through the builder it is handed, so the
// result does not depend on who calls this first.
const Platform::Reflection::RegisteredModule& AppCoreTypes::Module() {
    return Platform::Reflection::TypeRegistry::EnsureModule(kModuleName, [](Platform::Reflection::ModuleBuilder& m) {
        // These are complete types, so the template argument identifies the entry and the method
        // called supplies the kind.
        m.Class<TypeIDProvider>("OrbCore.TypeIDProvider");
        m.Class<CommonTypeIDProvider>("OrbCore.CommonTypeIDProvider");
        m.Class<CommonTypeID>("OrbCore.CommonTypeID");
        m.Class<TypeTool>("OrbCore.TypeTool");
        m.Class<IDTool>("OrbCore.IDTool");
        m.Class<Hash128Ex>("OrbCore.Hash128Ex");
        m.Class<ColorUtils>("OrbCore.ColorUtils");
        m.Class<StringEx>("OrbCore.StringEx");
        m.Class<TimeUtils>("OrbCore.TimeUtils");
        // collections
        m.Declare(ArrayUtilsType(), "OrbCore.ArrayUtils", TypeKind::Class);
        m.Declare(ListExtType(), "OrbCore.ListExt", TypeKind::Class);
        // The entry stands for the template itself, not for an instance with concrete arguments,
        // which is why the name carries no parameters. An interface has to be marked as such by
        // hand.
        Definition<IComparer>(m, "OrbCore.IComparer", TypeKind::Interface);
        Definition<FunctorComparer>(m, "OrbCore.FunctorComparer", TypeKind::Class);
        Definition<SortCompare>(m, "OrbCore.SortCompare", TypeKind::Class);
        Definition<RyList>(m, "OrbCore.RyList", TypeKind::Class);
        Definition<RyQueue>(m, "OrbCore.RyQueue", TypeKind::Class);
        Definition<RyRingQueue>(m, "OrbCore.RyRingQueue", TypeKind::Class);
        Definition<RyStack>(m, "OrbCore.RyStack", TypeKind::Class);
        Definition<SwapQueue>(m, "OrbCore.SwapQueue", TypeKind::Class);
        Definition<BetterList>(m, "OrbCore.BetterList", TypeKind::Class);
        Definition<SerDictionary>(m, "OrbCore.SerDictionary", TypeKind::Class);
        Definition<StructArray>(m, "OrbCore.StructArray", TypeKind::Class);
        // pools
        m.Interface<IObjectPool>("OrbCore.IObjectPool");
        // Templates and ordinary classes are mixed from here on; a pool that becomes a template,
        // or stops being one, must switch between the two forms of registration.
        Definition<ObjectPool>(m, "OrbCore.ObjectPool", TypeKind::Class);
        Definition<ListPool>(m, "OrbCore.ListPool", TypeKind::Class);
        Definition<DictionaryPool>(m, "OrbCore.DictionaryPool", TypeKind::Class);
        Definition<StackPool>(m, "OrbCore.StackPool", TypeKind::Class);
        m.Class<PoolMgr>("OrbCore.PoolMgr");
        m.Class<CommonObjectPool>("OrbCore.CommonObjectPool");
        Definition<ConcurrentObjectPool>(m, "OrbCore.ConcurrentObjectPool", TypeKind::Class);
        m.Interface<IPoolObjectItem>("OrbCore.IPoolObjectItem");
        Definition<PoolObjectItem>(m, "OrbCore.PoolObjectItem", TypeKind::Class);
        Definition<ConcurrentObjectPoolItem>(m, "OrbCore.ConcurrentObjectPoolItem", TypeKind::Class);
        Definition<UnsafeArrayPool>(m, "OrbCore.UnsafeArrayPool", TypeKind::Class);
        // codec
        m.Enum<CodingType>("OrbCore.CodingType",
                           {PLATFORM_ENUM_MEMBER(CodingType, BIG), PLATFORM_ENUM_MEMBER(CodingType, SMALL)});
        m.Class<ByteArray>("OrbCore.ByteArray");
        m.Class<ByteArrayPool>("OrbCore.ByteArrayPool");
    });
}

} // namespace OrbCore
