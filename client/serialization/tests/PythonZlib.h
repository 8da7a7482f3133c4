// The independent raw DEFLATE peer of the compression tests: Python 3's zlib with window bits -15, reached through
// files in a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

namespace KavoTest {

using Bytes = std::vector<std::uint8_t>;

// Runs `script` with the input file and the output file as its two arguments; returns the output file's bytes.
inline Bytes RunPython(const std::string& script, const Bytes& input) {
    Vorex::Testing::TempFolder folder;
    const std::string in = folder / "in.bin";
    const std::string out = folder / "out.bin";
    Vorex::Testing::WriteFile(in, input);
    const std::string command = std::string(VOREX_PYTHON) + " -c \"" + script + "\" '" + in + "' '" + out + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return Vorex::Testing::ReadFileBytes(out);
}

// Python's raw inflater (window bits -15) over `compressed`; it also checks that the stream ends.
inline Bytes PythonRawInflate(const Bytes& compressed) {
    return RunPython("import sys,zlib; d=zlib.decompressobj(-15); o=d.decompress(open(sys.argv[1],'rb').read()); "
                     "assert d.eof, 'stream not ended'; open(sys.argv[2],'wb').write(o)",
                     compressed);
}

// Python's raw deflater at level `level`.
inline Bytes PythonRawDeflate(const Bytes& data, int level = 6) {
    return RunPython("import sys,zlib; c=zlib.compressobj(" + std::to_string(level) +
                         ", zlib.DEFLATED, -15); d=open(sys.argv[1],'rb').read(); "
                         "open(sys.argv[2],'wb').write(c.compress(d)+c.flush())",
                     data);
}

} // namespace KavoTest
