// Feeds untrusted record paths to VirtualPath over a real root that holds links of every kind (inward, outward,
// absolute, chained, looping, dangling). Invariant: Resolve and ResolveReal either refuse with VirtualPathRefused
// or return root + "/" + the checked path, and that path really leads under the root, links followed; a path
// that Check accepts is accepted by RefuseEscape too.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/core/filesystem/VirtualPath.h"
#include "fuzz/support/FuzzSupport.h"

using Vorex::Core::FileSystem::VirtualPath;
using Vorex::Core::FileSystem::VirtualPathRefused;
namespace fs = std::filesystem;

namespace {

struct Tree {
    std::string root;     // as callers pass it
    std::string realRoot; // where it really is
};

const Tree& TheTree() {
    static const Tree tree = [] {
        const std::string base = Vorex::Fuzz::ScratchFolder();
        const std::string root = base + "/root";
        fs::create_directories(root + "/sub/deep");
        fs::create_directories(base + "/outside/x");
        Vorex::Fuzz::WriteFile(root + "/sub/file", "in");
        Vorex::Fuzz::WriteFile(base + "/outside/secret", "out");
        auto link = [&](const std::string& target, const std::string& name) {
            fs::create_symlink(target, root + "/" + name);
        };
        link("sub", "inner");                 // stays inside
        link("../outside", "up");             // relative, leads out
        link(base + "/outside", "abs");       // absolute, leads out
        link(root + "/sub", "absin");         // absolute, stays inside
        link(".", "self");                    // the root itself
        link("..", "parent");                 // the root's folder
        link("up", "chain");                  // through another link, out
        link("inner/deep", "chain2");         // through another link, inside
        link("loop", "loop");                 // never ends
        link("missing/../../outside", "odd"); // climbs only through a missing part
        link("nothing", "dangling");          // leads to nothing yet
        link("../../outside/x", "sub/esc");   // out from a subfolder
        link("../deep", "sub/deep/back");     // up and down again, inside
        link(base + "/outside/secret", "filelink");
        link("sub/file", "inlink");
        Tree t{root, {}};
        if (!Vorex::Fuzz::RealLocation(root, t.realRoot))
            Vorex::Fuzz::Violated("the scratch root cannot be resolved");
        return t;
    }();
    return tree;
}

void CheckResolved(const std::string& resolved, const std::string& checked, std::string_view what) {
    const Tree& tree = TheTree();
    Vorex::Fuzz::Check(resolved == tree.root + "/" + checked, std::string(what) + " gave another path than root/path");
    std::string real;
    if (Vorex::Fuzz::RealLocation(resolved, real))
        Vorex::Fuzz::Check(real != tree.realRoot && Vorex::Fuzz::IsWithin(real, tree.realRoot),
                           std::string(what) + " accepted " + resolved + ", which leads to " + real);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Tree& tree = TheTree();
    const std::string_view untrusted(reinterpret_cast<const char*>(data), size);

    bool checked = false;
    std::string normalised;
    try {
        normalised = VirtualPath::Check(untrusted);
        checked = true;
    } catch (const VirtualPathRefused&) {
    }
    if (checked) {
        try {
            VirtualPath::RefuseEscape(untrusted);
        } catch (const VirtualPathRefused&) {
            Vorex::Fuzz::Violated("RefuseEscape refused a path that Check accepted");
        }
    } else {
        try {
            VirtualPath::RefuseEscape(untrusted);
        } catch (const VirtualPathRefused&) {
        }
    }

    try {
        const std::string resolved = VirtualPath::Resolve(tree.root, untrusted);
        Vorex::Fuzz::Check(checked, "Resolve accepted a path that Check refuses");
        CheckResolved(resolved, normalised, "Resolve");
    } catch (const VirtualPathRefused&) {
    }

    // A record's real path: the same rule once the root and a separator are taken off.
    const std::string real = tree.root + "/" + std::string(untrusted);
    try {
        const std::string resolved = VirtualPath::ResolveReal(tree.root, real);
        std::string rest;
        try {
            rest = VirtualPath::Check(real.substr(tree.root.size() + 1));
        } catch (const VirtualPathRefused&) {
            Vorex::Fuzz::Violated("ResolveReal accepted a path whose rest Check refuses");
        }
        CheckResolved(resolved, rest, "ResolveReal");
    } catch (const VirtualPathRefused&) {
    }
    return 0;
}
