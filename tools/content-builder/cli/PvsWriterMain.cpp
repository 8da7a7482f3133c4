// vorex-pvs-writer DESCRIPTION.json OUTDIR: writes the baked visibility files a JSON description names.
#include <fstream>
#include <iostream>

#include "tools/content-builder/PvsCellFiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vorex-pvs-writer DESCRIPTION.json OUTDIR\n";
        // Exit code 2 marks a wrong command line; failures while reading or writing give 1.
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in)
            throw std::runtime_error(std::string("cannot open ") + argv[1]);
        // The JSON is parsed in full before WritePvsFiles is entered, so malformed text throws to
        // the handler below with no output begun.
        const auto names = Vorex::Tools::ContentBuilder::WritePvsFiles(nlohmann::json::parse(in), argv[2]);
        std::cout << names.size() << " pvs files written\n";
    } catch (const std::exception& e) {
        std::cerr << "vorex-pvs-writer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
