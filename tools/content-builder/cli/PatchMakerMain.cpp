// vorex-patch-maker: writes one version's patch files and manifest from an old and a new tree.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/io/FileSystem.h"
#include "tools/content-builder/PatchMaker.h"
#include "tools/content-builder/cli/CliNumbers.h"

namespace CB = Vorex::Tools::ContentBuilder;

namespace {

constexpr const char* kUsage =
    "usage: vorex-patch-maker --old DIR --new DIR --output DIR [options]\n"
    "  --level N              compression level of the diffs, 1 to 22 (default: 19)\n"
    "  --whole-file-limit N   above N bytes of old plus new, write the new file whole (default: 1073741824)\n"
    "  --url-base URL         each record's download address is URL/<virtual path> (default: none)\n"
    "  --diff OLD NEW PATCH   write only the diff of one file pair\n"
    "  --frame                with --diff: write it as one frame, the form the compressor's command applies\n";

int Usage(const std::string& problem) {
    std::cerr << "vorex-patch-maker: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string oldTree, newTree, output;
    std::vector<std::string> single;
    bool oneFrame = false;
    CB::PatchMakerOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--frame") {
            oneFrame = true;
        } else if (a == "--diff") {
            if (i + 3 >= args.size())
                return Usage("--diff needs OLD NEW PATCH");
            single.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          args.begin() + static_cast<std::ptrdiff_t>(i) + 4);
            i += 3;
        } else if (a == "--old" || a == "--new" || a == "--output" || a == "--level" || a == "--whole-file-limit" ||
                   a == "--url-base") {
            if (!(v = value()))
                return Usage(a + " needs a value");
            if (a == "--old")
                oldTree = *v;
            else if (a == "--new")
                newTree = *v;
            else if (a == "--output")
                output = *v;
            else if (a == "--level") {
                const auto n = CB::ParseCliNumber(*v, 1, 22);
                if (!n)
                    return Usage("--level takes a compression level from 1 to 22, not '" + *v + "'");
                options.level = static_cast<int>(*n);
            } else if (a == "--whole-file-limit") {
                const auto n = CB::ParseCliNumber(*v, 0, UINT64_MAX);
                if (!n)
                    return Usage("--whole-file-limit takes a number of bytes, not '" + *v + "'");
                options.wholeFileLimit = *n;
            } else
                options.downloadUrlBase = *v;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    try {
        if (!single.empty()) {
            const auto oldBytes = Platform::FileSystem::ReadAllBytes(single[0]);
            const auto newBytes = Platform::FileSystem::ReadAllBytes(single[1]);
            const auto diff = oneFrame ? CB::PatchMaker::MakeFrame(oldBytes, newBytes, options.level)
                                       : CB::PatchMaker::MakeDiff(oldBytes, newBytes, options.level);
            Platform::FileSystem::WriteAllBytes(single[2], diff);
            return 0;
        }
        if (oldTree.empty() || newTree.empty() || output.empty())
            return Usage("--old, --new and --output are required");
        for (const auto& folder : {oldTree, newTree})
            if (!std::filesystem::is_directory(folder))
                return Usage("no folder at " + folder);
        const auto records = CB::PatchMaker::Make(oldTree, newTree, output, options);
        std::cout << "vorex-patch-maker: " << records.size() << " changes written to " << output << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vorex-patch-maker: " << e.what() << "\n";
        return 1;
    }
}
