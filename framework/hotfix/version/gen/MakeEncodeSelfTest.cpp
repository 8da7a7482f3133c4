// make-encode-self-test <header>: writes the built-in text of the version data's encoding self-test, the
// EncryptUtil encoding of the version file's name under that name as key, as a header.
#include <cstdio>
#include <fstream>
#include <string>

#include "framework/core/crypto/EncryptUtil.h"
#include "framework/hotfix/base/HotfixPaths.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-encode-self-test <header>\n");
        return 2;
    }
    using Vorex::Framework::Hotfix::HotfixPaths;
    const std::string text =
        Vorex::Core::EncryptUtil::AesEncrypt(HotfixPaths::LocalVerDataFile, HotfixPaths::LocalVerDataFile);
    if (text.size() != 44) {
        std::fprintf(stderr, "unexpected encoding length %zu\n", text.size());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "// Written at build time by make-encode-self-test; do not edit.\n"
        << "#pragma once\n\n"
        << "namespace Vorex::Framework::Hotfix {\n\n"
        << "// EncryptUtil::AesEncrypt(HotfixPaths::LocalVerDataFile, HotfixPaths::LocalVerDataFile).\n"
        << "inline constexpr const char* kEncodeSelfTestText = \"" << text << "\";\n\n"
        << "} // namespace Vorex::Framework::Hotfix\n";
    return out.good() ? 0 : 1;
}
