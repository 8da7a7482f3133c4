// client/shell/svc/CustomPipelineShaderCollection.h
//
// The data assets with which the project gathers shader variants (for pre-warming and for stripping unused
// shaders), and the list upkeep on them. Built as its own library (client_shell_svc); no run-time behaviour beyond
// the lists. ShaderCompare orders shaders by name in the culture-aware order (ICU's root collation).
// Threads: main thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Shader.h"

namespace Elvora {

using ShaderRef = std::shared_ptr<Platform::Shader>;

class CustomPipelineShaderCollection {
public:
    // The four shaders always left out, in order.
    static constexpr const char* kExcluded[] = {"Elvora/2.0/KR_Water_CG", "Elvora/2.0/Terrain/KR_TerrainMicroSplat",
                                                "Elvora/HLOD/KR_PbrLayered_Bake", "Elvora/HLOD/KR_StandardPbrBake"};

    std::vector<std::string> shaderFolders;
    std::vector<std::string> excludeshaderFolders;
    std::vector<ShaderRef> alwaysExcludeShaders;
    std::vector<ShaderRef> alwaysIncludeShaders;
    std::vector<ShaderRef> usingShaders;
    std::vector<ShaderRef> unusedShaders;

    struct ShaderCompare {
        // Culture-aware comparison of the names; a null shader sorts first.
        int Compare(const ShaderRef& x, const ShaderRef& y) const;
        bool operator()(const ShaderRef& x, const ShaderRef& y) const { return Compare(x, y) < 0; }
    };

    static void CollectShaders(CustomPipelineShaderCollection&) {}
    // Each non-null shader joins its list unless already there; the two are independent.
    static void AddShader(CustomPipelineShaderCollection& collection, const ShaderRef& usingShader,
                          const ShaderRef& unusedShader);
    // Moves a non-null shader from the used list to the unused one (appended when not there yet).
    static void RemoveShader(CustomPipelineShaderCollection& collection, const ShaderRef& shader);
    // Empties the list, then appends the shaders of kExcluded found by name; a name not found adds a null entry.
    static void GetExcluedShaders(std::vector<ShaderRef>& excludeShaders);
};

class ShaderVariantCollectData {
public:
    std::shared_ptr<Platform::ShaderVariantCollection> warmUpSVC;
    std::shared_ptr<Platform::ShaderVariantCollection> noWarmUpSVC;
    std::vector<ShaderRef> shaders;
};

class ShaderSVCPathTest {
public:
    static constexpr const char* kDefaultPath = "Assets/Elvora/ConfigSetting/SVC/PC_SVC/SVCSetting.asset";
    ShaderRef shader;
    std::string path = kDefaultPath;
    void Test() {}
};

} // namespace Elvora
