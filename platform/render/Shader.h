// platform/render/Shader.h
//
// Shader — a shader as content names it ("Elvora/HLOD/KR_StandardPbrBake"). Shaders exist once per name for the
// process: the content (or a test) registers the names the build carries, and Find answers the registered shader
// or null, as the engine's lookup by name does.
// A shader is also an asset object (content loads it by name through the asset manager). Its passes are CPU
// kernels: pass i reads a source texture and writes every pixel of a target, taking its parameters from the
// material that runs it (the GPU has no stand-in here, so a blit really computes its pixels). A shader asset
// names its passes' kernels; the kernels are code the build carries, found by name (FindPassKernel): the
// engine's own (BlurShader.h) always, others once registered (RegisterPassKernel).
// Threads: any thread (one lock). The process reset forgets every registration (the engine's kernels stay).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class Material;
class Texture2D;

// One pass: fills `target` from `source` (the sizes may differ) with the material's properties.
using ShaderPass = std::function<void(const Texture2D& source, Texture2D& target, const Material& properties)>;

class Shader : public Object {
public:
    explicit Shader(std::string name, std::vector<ShaderPass> passes = {})
        : Object(std::move(name)), m_passes(std::move(passes)) {}

    int PassCount() const { return static_cast<int>(m_passes.size()); }
    // Pass `index`; throws std::out_of_range for a pass the shader does not have.
    const ShaderPass& Pass(int index) const { return m_passes.at(static_cast<std::size_t>(index)); }

    // The shader of `name`, made on first registration and the same object afterwards.
    static std::shared_ptr<Shader> Register(std::string_view name);
    // The registered shader, or null.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The number that stands for a material property name: the same for the same name for the whole process
    // (a process reset keeps them, as static ids cached by components must stay valid).
    static int PropertyToID(std::string_view name);
    // The name of a property id, or empty for a number PropertyToID never gave; the text stays valid for the
    // whole process (ids are never dropped), so looking a name up copies nothing.
    static const std::string& PropertyName(int id);

    // Global vector values that every shader reads, by property name (zero for a name never set), kept in the one
    // store of global values (ShaderGlobals); the process reset clears them.
    static void SetGlobalVector(std::string_view name, Vector4 value);
    static Vector4 GetGlobalVector(std::string_view name);

    // Makes `kernel` the pass kernel of `name`, in place of any kernel of that name until the process reset.
    static void RegisterPassKernel(std::string name, ShaderPass kernel);
    // The kernel of `name`, or none.
    static std::optional<ShaderPass> FindPassKernel(std::string_view name);
    // A shader named `name` whose pass i runs the kernel named `kernels[i]`. Throws std::invalid_argument naming
    // the first kernel that is not there (kUnknownPassKernel).
    static constexpr const char* kUnknownPassKernel = "no shader pass kernel named ";
    static std::shared_ptr<Shader> FromPassKernels(std::string name, const std::vector<std::string>& kernels);

private:
    std::vector<ShaderPass> m_passes;
};

// A collection of shader variants (a shader with its keywords), as content gathers them for pre-warming.
struct ShaderVariantCollection {
    struct Variant {
        std::shared_ptr<Shader> shader;
        std::vector<std::string> keywords;
    };
    std::string name;
    std::vector<Variant> variants;
};

// A property name written in the code, as a template argument (PropertyIdOf<"_MainTex">()).
template <std::size_t N> struct PropertyText {
    constexpr PropertyText(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            chars[i] = text[i];
    }
    char chars[N];
};

// The id of a property name written in the code, looked up once for the process (ids are never dropped), so a
// pass naming its globals each frame pays no lookup.
template <PropertyText Name> int PropertyIdOf() {
    static const int id = Shader::PropertyToID(std::string_view(Name.chars, sizeof(Name.chars) - 1));
    return id;
}

} // namespace Platform
