// vorex-release-writer: writes a release (control documents, patch archives, whole files and the local
// configuration) from a description of its versions.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content-builder/ReleaseWriter.h"

namespace CB = Vorex::Tools::ContentBuilder;

namespace {

constexpr const char* kUsage = "usage: vorex-release-writer --description FILE --output DIR [--local-config FILE]\n"
                               "  FILE: {\"channel\", \"serverUrls\", \"versions\": [{\"version\", \"tree\", ...}]}\n";

// Returns the exit code, so main can report a problem and leave in one statement.
int Usage(const std::string& problem) {
    std::cerr << "vorex-release-writer: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string description, output, localConfig;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the value check, so --help may stand last. After an option that takes a
        // value it is consumed as that value instead.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Runs before the name is looked at, so an unknown option in last place is also reported
        // as lacking a value. It also keeps each ++i below within args.
        if (i + 1 >= args.size())
            return Usage(a + " needs a value");
        // A repeated option overwrites the earlier value, so the last one wins.
        if (a == "--description")
            description = args[++i];
        else if (a == "--output")
            output = args[++i];
        else if (a == "--local-config")
            localConfig = args[++i];
        else
            return Usage("unknown option " + a);
    }
    // An option given an empty string counts as missing here.
    if (description.empty() || output.empty())
        return Usage("--description and --output are required");
    try {
        std::ifstream in(description);
        if (!in)
            return Usage("cannot read " + description);
        std::stringstream text;
        text << in.rdbuf();
        // The description's own directory goes along with the text: "rel/desc.json" passes "rel",
        // a bare "desc.json" passes an empty path.
        const auto parsed =
            CB::ReleaseWriter::ParseDescription(text.str(), std::filesystem::path(description).parent_path());
        // Write runs once, before the first line is printed; if it throws, no archive is listed.
        // localConfig is empty when the option was not given.
        for (const CB::ReleaseArchive& archive : CB::ReleaseWriter::Write(parsed, output, localConfig))
            std::cout << archive.sourceVersion << " -> " << archive.targetVersion << ": " << archive.path << " ("
                      << archive.size << " bytes, md5 " << archive.md5 << ")\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vorex-release-writer: " << e.what() << "\n";
        return 1;
    }
}
