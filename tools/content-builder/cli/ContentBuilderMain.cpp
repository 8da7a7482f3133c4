// vorex-content-builder: writes a built-in package from a folder.
//
// Every file below --source becomes the asset of the same relative path. Files under the combined top
// folders are packed into combined content files listed in "_vfileIndexV2.fb"; the rest are loose entries.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/FileSystem.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/CheckSumRecordWriter.h"
#include "tools/content-builder/CodePackager.h"
#include "tools/content-builder/GrassFiles.h"
#include "tools/content-builder/PackageBuilder.h"
#include "tools/content-builder/PvsCellFiles.h"
#include "tools/content-builder/SubpackageBuilder.h"
#include "tools/content-builder/cli/CliNumbers.h"

namespace CB = Vorex::Tools::ContentBuilder;

namespace {

constexpr const char* kUsage =
    "usage: vorex-content-builder --source DIR --output FILE [options]\n"
    "  --combine TOP          top folder packed into combined content files (repeatable;\n"
    "                         default: LuaProject Bundles Vorex ToLua)\n"
    "  --no-combine           no combined content files and no index\n"
    "  --content-deflate      deflate the combined content files (default: stored)\n"
    "  --loose-stored         store the loose entries (default: deflated)\n"
    "  --max-content-size N   start a new content file before one passes N bytes (default: no limit)\n"
    "  --align N              packed files start at multiples of N bytes (default: 1)\n"
    "  --split FILE           app bundle: write the assets into this install-time split archive\n"
    "  --patch-expansion FILE write content file 0 as this patch expansion file\n"
    "  --pvs FILE             baked visibility files from a JSON description, as \"pvs/<name>\" (repeatable)\n"
    "  --grass FILE           a grass area's data file and layer records from a JSON description, as\n"
    "                         \"grass/<name>\" (repeatable)\n"
    "  --resources DIR        the engine's built-in resources: every file below DIR as \"resources/<path>\"\n"
    "  --checksums            write the build's checksum record (MD5 of every file) as a loose asset\n"
    "  --bundles DIR          asset bundles: every folder of DIR is a bundle of the files below it (asset\n"
    "                         paths relative to that folder); its \"dependencies.txt\" names its dependencies,\n"
    "                         DIR/\"unloadable.txt\" the unloadable bundles; written with their catalogues\n"
    "                         under \"Bundles/<platform>/\"\n"
    "  --platform NAME        the platform of --bundles (default: Android)\n"
    "  --subpackage FILE      bundles of --bundles delivered later: each line \"<bundle> <tag> [optional]\";\n"
    "                         those bundles leave the package for chunk files, their catalogues go under\n"
    "                         \"VorexSetting/\"\n"
    "  --chunks DIR           where --subpackage writes the chunk files\n"
    "  --code-module NAME=SO  a hot-loaded code module (repeatable, in load order, the main module \"Codes\"\n"
    "                         last): packaged with its settings, metadata and signed code manifest\n"
    "  --code-aot NAME        an ahead-of-time module that gets a metadata image (repeatable)\n"
    "  --code-dll-key TEXT    the key the code modules are enciphered with\n"
    "  --code-version V       the resource version the code manifest is for\n"
    "  --code-signing-key F   the Ed25519 private key (PEM) that signs the code manifest\n"
    "  --code-bundle NAME     the code assets go into the bundle NAME of --bundles (patchable like any bundle)\n"
    "                         instead of the built-in resources\n"
    "  --tree DIR             also write every file of the package's file system, by its virtual path, below\n"
    "                         DIR (the tree a release is made from)\n";

int Usage(const std::string& problem) {
    std::cerr << "vorex-content-builder: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string source;
    std::string resources;
    std::string bundles;
    std::string platform = "Android";
    std::string subpackage, chunks;
    CB::PackageOptions options;
    std::vector<std::string> combined;
    bool checksums = false;
    bool noCombine = false, contentDeflate = false, looseDeflate = true;
    std::uint64_t maxContentSize = 0;
    CB::CodePackageDescription code;
    std::string codeKeyFile;
    std::string codeBundle, tree;
    std::vector<std::string> pvsDescriptions, grassDescriptions;
    std::vector<CB::BundleAssetDescription> codeAssets;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--checksums") {
            checksums = true;
        } else if (a == "--no-combine") {
            noCombine = true;
        } else if (a == "--content-deflate") {
            contentDeflate = true;
        } else if (a == "--loose-stored") {
            looseDeflate = false;
        } else if (a == "--source" || a == "--output" || a == "--combine" || a == "--max-content-size" ||
                   a == "--align" || a == "--split" || a == "--patch-expansion" || a == "--resources" ||
                   a == "--bundles" || a == "--platform" || a == "--subpackage" || a == "--chunks" ||
                   a == "--code-module" || a == "--code-aot" || a == "--code-dll-key" || a == "--code-version" ||
                   a == "--code-signing-key" || a == "--code-bundle" || a == "--tree" || a == "--pvs" ||
                   a == "--grass") {
            if (!(v = value()))
                return Usage(a + " needs a value");
            if (a == "--code-module") {
                const auto eq = v->find('=');
                if (eq == std::string::npos || eq == 0)
                    return Usage("--code-module needs NAME=FILE");
                if (!std::filesystem::is_regular_file(v->substr(eq + 1)))
                    return Usage("--code-module " + v->substr(0, eq) + ": no code module file at " + v->substr(eq + 1));
                code.modules.push_back({v->substr(0, eq), Platform::FileSystem::ReadAllBytes(v->substr(eq + 1))});
            } else if (a == "--code-aot")
                code.aotModules.push_back(*v);
            else if (a == "--code-dll-key")
                code.dllEncryptKey = *v;
            else if (a == "--code-version")
                code.resourceVersion = *v;
            else if (a == "--code-signing-key")
                codeKeyFile = *v;
            else if (a == "--code-bundle")
                codeBundle = *v;
            else if (a == "--pvs")
                pvsDescriptions.push_back(*v);
            else if (a == "--grass")
                grassDescriptions.push_back(*v);
            else if (a == "--tree")
                tree = *v;
            else if (a == "--source")
                source = *v;
            else if (a == "--resources")
                resources = *v;
            else if (a == "--bundles")
                bundles = *v;
            else if (a == "--subpackage")
                subpackage = *v;
            else if (a == "--chunks")
                chunks = *v;
            else if (a == "--platform")
                platform = *v;
            else if (a == "--output")
                options.basePath = *v;
            else if (a == "--combine")
                combined.push_back(*v);
            else if (a == "--max-content-size") {
                const auto n = CB::ParseCliNumber(*v, 1, UINT64_MAX);
                if (!n)
                    return Usage("--max-content-size takes a number of bytes, 1 or more, not '" + *v + "'");
                maxContentSize = *n;
            } else if (a == "--align") {
                const auto n = CB::ParseCliNumber(*v, 1, UINT32_MAX);
                if (!n)
                    return Usage("--align takes a number of bytes, 1 or more, not '" + *v + "'");
                options.packAlignment = static_cast<std::uint32_t>(*n);
            } else if (a == "--split")
                options.splitPath = *v;
            else
                options.patchExpansionPath = *v;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    if (source.empty() || options.basePath.empty())
        return Usage("--source and --output are required");
    for (const auto& [option, folder] : {std::pair<const char*, const std::string&>{"--source", source},
                                         {"--resources", resources},
                                         {"--bundles", bundles}})
        if (!folder.empty() && !std::filesystem::is_directory(folder))
            return Usage(std::string(option) + ": no folder at " + folder);
    if (!codeKeyFile.empty() && !std::filesystem::is_regular_file(codeKeyFile))
        return Usage("--code-signing-key: no key file at " + codeKeyFile);
    if (!subpackage.empty() && !std::filesystem::is_regular_file(subpackage))
        return Usage("--subpackage: no list file at " + subpackage);
    if (combined.empty())
        combined = {"LuaProject", "Bundles", "Vorex", "ToLua"};
    if (noCombine)
        combined.clear();
    options.writeIndex = !noCombine;
    const CB::ArchivePart assetsPart = options.splitPath.empty() ? CB::ArchivePart::Base : CB::ArchivePart::Split;
    options.indexPart = assetsPart;

    try {
        std::vector<std::string> paths = Platform::FileSystem::GetFiles(source, "*", true);
        CB::PackageDescription description;
        std::int32_t content = 0;
        std::uint64_t contentSize = 0;
        std::size_t packedCount = 0;
        std::vector<CB::PackageFile> inputs;
        for (const std::string& full : paths) {
            CB::PackageFile file;
            file.virtualPath = std::filesystem::relative(full, source).generic_string();
            file.bytes = Platform::FileSystem::ReadAllBytes(full);
            inputs.push_back(std::move(file));
        }
        for (const auto& path : pvsDescriptions) {
            std::ifstream in(path);
            if (!in)
                return Usage("--pvs: no description at " + path);
            for (auto& f : CB::EncodePvsFiles(nlohmann::json::parse(in)))
                inputs.push_back({"pvs/" + f.name, std::move(f.bytes)});
        }
        for (const auto& path : grassDescriptions) {
            std::ifstream in(path);
            if (!in)
                return Usage("--grass: no description at " + path);
            for (auto& f : CB::EncodeGrassFiles(nlohmann::json::parse(in)))
                inputs.push_back(std::move(f));
        }
        if (!code.modules.empty()) {
            if (codeKeyFile.empty() || code.resourceVersion.empty())
                return Usage("--code-module needs --code-signing-key and --code-version");
            const auto key = Platform::FileSystem::ReadAllBytes(codeKeyFile);
            code.privateKeyPem.assign(key.begin(), key.end());
            for (auto& file : CB::CodePackager::Package(code)) {
                if (!file.asset) {
                    inputs.push_back({file.virtualPath, std::move(file.bytes)});
                    continue;
                }
                if (!codeBundle.empty()) {
                    codeAssets.push_back({file.virtualPath, std::move(file.bytes)});
                    continue;
                }
                // Code assets load through the resources folder, found by their lower-cased file name.
                std::string name = file.virtualPath.substr(file.virtualPath.find_last_of('/') + 1);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                CB::RawEntry entry;
                entry.name = "resources/" + name;
                entry.bytes = std::move(file.bytes);
                description.rawEntries.push_back(std::move(entry));
            }
        }
        if (!codeBundle.empty() && bundles.empty())
            return Usage("--code-bundle needs --bundles");
        if (!subpackage.empty() && (bundles.empty() || chunks.empty()))
            return Usage("--subpackage needs --bundles and --chunks");
        if (!bundles.empty()) {
            auto folder = CB::BundleBuilder::ReadBundleFolder(bundles, platform);
            if (!codeBundle.empty())
                folder.bundles.push_back({codeBundle, std::move(codeAssets), {}});
            auto built = CB::BundleBuilder::Build(folder);
            if (!subpackage.empty()) {
                // Bundles listed for later delivery leave the package for chunk files.
                CB::SubpackageBuildDescription later;
                std::ifstream list(subpackage);
                for (std::string line; std::getline(list, line);) {
                    std::istringstream words(line);
                    std::string bundle, tag, kind;
                    if (line.starts_with('#') || !(words >> bundle >> tag))
                        continue;
                    words >> kind;
                    const auto it = std::find_if(built.begin(), built.end(),
                                                 [&](const auto& f) { return f.isBundle && f.name == bundle; });
                    if (it == built.end())
                        return Usage("--subpackage names no bundle '" + bundle + "'");
                    later.resources.push_back({bundle, it->bytes, true, {tag}});
                    if (kind == "optional" && std::find(later.optionalTags.begin(), later.optionalTags.end(), tag) ==
                                                  later.optionalTags.end())
                        later.optionalTags.push_back(tag);
                    built.erase(it);
                }
                const auto delivered = CB::SubpackageBuilder::Build(later);
                CB::SubpackageBuilder::WriteChunks(delivered, chunks);
                for (auto& file : CB::SubpackageBuilder::ToPackageFiles(delivered))
                    inputs.push_back(std::move(file));
            }
            for (auto& file : CB::BundleBuilder::ToPackageFiles(built, "Bundles/" + platform + "/", false))
                inputs.push_back(std::move(file));
        }
        for (const CB::PackageFile& file : inputs) {
            if (tree.empty())
                break;
            const auto path = std::filesystem::path(tree) / file.virtualPath;
            std::filesystem::create_directories(path.parent_path());
            Platform::FileSystem::WriteAllBytes(path.string(), file.bytes);
        }
        for (CB::PackageFile& file : inputs) {
            std::string top = file.virtualPath.substr(0, file.virtualPath.find('/'));
            file.packed = top != file.virtualPath && std::find(combined.begin(), combined.end(), top) != combined.end();
            file.deflate = looseDeflate;
            file.part = assetsPart;
            if (file.packed) {
                if (maxContentSize > 0 && contentSize > 0 && contentSize + file.bytes.size() > maxContentSize) {
                    ++content;
                    contentSize = 0;
                }
                file.contentFile = content;
                contentSize += file.bytes.size();
                ++packedCount;
            }
            description.files.push_back(std::move(file));
        }
        if (checksums) {
            std::vector<CB::CheckSumEntry> sums;
            for (const auto& file : description.files)
                sums.push_back({file.virtualPath, file.bytes, false});
            CB::PackageFile record;
            record.virtualPath = CB::CheckSumRecordWriter::kRecordPath;
            record.bytes = CB::CheckSumRecordWriter::Write(sums);
            record.deflate = looseDeflate;
            record.part = assetsPart;
            description.files.push_back(std::move(record));
        }
        if (!resources.empty()) {
            for (const std::string& full : Platform::FileSystem::GetFiles(resources, "*", true)) {
                CB::RawEntry entry;
                entry.name = "resources/" + std::filesystem::relative(full, resources).generic_string();
                entry.bytes = Platform::FileSystem::ReadAllBytes(full);
                description.rawEntries.push_back(std::move(entry));
            }
        }
        std::size_t contentCount = packedCount ? static_cast<std::size_t>(content) + 1 : 0;
        description.contentFiles.resize(contentCount, CB::ContentFileDescription{{}, contentDeflate, assetsPart});
        CB::PackageBuilder::Build(description, options);
        std::cout << "wrote " << options.basePath << ": " << inputs.size() - packedCount << " loose, " << packedCount
                  << " packed in " << contentCount << " content files\n";
    } catch (const std::exception& e) {
        std::cerr << "vorex-content-builder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
