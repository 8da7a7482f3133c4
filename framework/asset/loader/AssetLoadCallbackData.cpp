#include "framework/asset/loader/AssetLoadCallbackData.h"

#include <exception>
#include <typeinfo>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/loader/IAssetRef.h"

namespace Vorex::Framework::Asset {

void AssetLoadCallbackData::Execute(const std::shared_ptr<IAssetRef>& assetRef) const {
    try {
        _callback(assetRef, _param);
    } catch (const std::exception& e) {
        // No stack traces in C++: the exception's type stands in their place.
        AssetsLogger::LogError({Platform::FormatText(
            kCallbackException, {e.what(), typeid(e).name(), assetRef ? assetRef->AssetPath() : ""})});
    } catch (...) {
        AssetsLogger::LogError({Platform::FormatText(
            kCallbackException, {"unknown exception", "", assetRef ? assetRef->AssetPath() : ""})});
    }
}

} // namespace Vorex::Framework::Asset
