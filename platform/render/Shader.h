// platform/render/Shader.h
//
// Shader — a shader as content names it ("Elvora/HLOD/KR_StandardPbrBake"). Shaders exist once per name for the
// process: the content (or a test) registers the names the build carries, and Find answers the registered shader
// or null, as the engine's lookup by name does.
// Threads: any thread (one lock). The process reset forgets every registration.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Shader {
public:
    explicit Shader(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const { return m_name; }

    // The shader of `name`, made on first registration and the same object afterwards.
    static std::shared_ptr<Shader> Register(std::string_view name);
    // The registered shader, or null.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The number that stands for a material property name: the same for the same name for the whole process
    // (a process reset keeps them, as static ids cached by components must stay valid).
    static int PropertyToID(std::string_view name);
    // The name of a property id, or empty for a number PropertyToID never gave.
    static std::string PropertyName(int id);

private:
    std::string m_name;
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

} // namespace Platform
