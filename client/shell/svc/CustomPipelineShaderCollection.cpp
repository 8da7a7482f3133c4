/*
 * Keeps lists of used and unused shaders free of nulls and repeats while they are edited, and
 * orders shaders by name. The edits compare pointers, so two distinct shader objects with the same
 * name count as two entries. Ordering goes by name alone, through a collator built at the first
 * comparison, with a bytewise comparison when it cannot be made.
 */
#include "client/shell/svc/CustomPipelineShaderCollection.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace Elvora {

namespace {

bool Contains(const std::vector<ShaderRef>& list, const ShaderRef& shader) {
    return std::find(list.begin(), list.end(), shader) != list.end();
}

// One root collator for the process; ICU collators are safe for concurrent compares once made.
const icu::Collator* RootCollator() {
    // The lambda runs once, at the first call. A failed creation is stored as null and not tried
    // again.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return collator.get();
}

} // namespace

int CustomPipelineShaderCollection::ShaderCompare::Compare(const ShaderRef& x, const ShaderRef& y) const {
    // Two nulls give 0, a null x against a shader gives -1 and the reverse gives 1, so the names
    // below are read from non-null shaders only.
    if (!x || !y)
        return x ? 1 : (y ? -1 : 0);
    const icu::Collator* collator = RootCollator();
    if (!collator)
        return x->GetName().compare(y->GetName());
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(icu::UnicodeString::fromUTF8(x->GetName()),
                                                      icu::UnicodeString::fromUTF8(y->GetName()), status);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

void CustomPipelineShaderCollection::AddShader(CustomPipelineShaderCollection& collection, const ShaderRef& usingShader,
                                               const ShaderRef& unusedShader) {
    if (usingShader && !Contains(collection.usingShaders, usingShader))
        collection.usingShaders.push_back(usingShader);
    if (unusedShader && !Contains(collection.unusedShaders, unusedShader))
        collection.unusedShaders.push_back(unusedShader);
}

void CustomPipelineShaderCollection::RemoveShader(CustomPipelineShaderCollection& collection, const ShaderRef& shader) {
    if (!shader)
        return;
    std::erase(collection.usingShaders, shader);
    // A shader that was not in the used list is still recorded as unused.
    if (!Contains(collection.unusedShaders, shader))
        collection.unusedShaders.push_back(shader);
}

void CustomPipelineShaderCollection::GetExcluedShaders(std::vector<ShaderRef>& excludeShaders) {
    excludeShaders.clear();
    // Misses are kept as entries, so position i in the result belongs to kExcluded[i].
    for (const char* name : kExcluded)
        excludeShaders.push_back(Platform::Shader::Find(name));
}

} // namespace Elvora
