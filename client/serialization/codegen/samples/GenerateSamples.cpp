// The build's generator pass: writes the helpers of the sample types into the folder given as the argument.
#include <cstdio>
#include <exception>

#include "client/serialization/codegen/CodeGenerator.h"
#include "client/serialization/codegen/samples/KavoGenSamples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        Kavo::Serialization::CodeGenerator::GenerateSerializationCodeForAllTypePossible(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "code generation failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
