/*
 * Checks library loading against real files: a build-folder library is loaded by bare name, and
 * small files written to a temporary folder stand for the broken and the relocated case. Failures
 * are judged by the exception type and mostly by its text too, which must name the symbol or file
 * concerned.
 */
#include "platform/natives/loader/NativeLibrary.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/io/tests/IoTestSupport.h"
#include "platform/natives/fileutil/VorexNativeFileUtil.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::TempFolder;

TEST(NativeLibrary, LoadsOnceByNameAndFindsEntries) {
    auto lib = NativeLibrary::Load("vorexnativefileutil");
    // Equality means the second Load hands back the library already loaded.
    EXPECT_EQ(NativeLibrary::Load("vorexnativefileutil"), lib);
    EXPECT_NE(lib->Path().find("libvorexnativefileutil.so"), std::string::npos);
    auto text = lib->GetFunction<const char*(int32_t)>("VorexFileUtil_ResultText");
    EXPECT_STREQ(text(VXFU_EXISTS), "exists");
    try {
        lib->GetEntry("NoSuchEntryPoint");
        FAIL() << "a missing symbol was found";
    } catch (const EntryPointNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchEntryPoint"), std::string::npos) << e.what();
    }
}

TEST(NativeLibrary, MissingOrBrokenLibrariesRaiseWithTheLoaderText) {
    try {
        NativeLibrary::Load("vorexnosuchlibrary");
        FAIL();
    } catch (const DllNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("libvorexnosuchlibrary.so"), std::string::npos) << e.what();
    }
    EXPECT_THROW(NativeLibrary::Load("../evil"), DllNotFoundException);

    // A search path is looked at before the build folder; an unloadable file there says why.
    TempFolder dir;
    Platform::Testing::WriteText(dir / "libvorexbroken.so", "not an ELF file");
    // The copy's new name exists only in this folder, so finding it later proves the added path
    // was searched.
    std::filesystem::copy_file(NativeLibrary::Load("vorexnativefileutil")->Path(), dir / "libvorexcopied.so");
    NativeLibrary::AddSearchPath(dir.Path());
    try {
        NativeLibrary::Load("vorexbroken");
        FAIL();
    } catch (const DllNotFoundException& e) {
        // The full path in the message shows that the file was found and refused, not merely
        // missing.
        EXPECT_NE(std::string(e.what()).find(dir / "libvorexbroken.so"), std::string::npos) << e.what();
    }
    auto copied = NativeLibrary::Load("vorexcopied");
    EXPECT_EQ(copied->Path(), dir / "libvorexcopied.so");
    EXPECT_NE(copied->GetEntry("IsFileExist"), nullptr);
}
