#include "platform/nativeload/NativeLibrary.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <type_traits>

#include "platform/natives/fileutil/VorexNativeFileUtil.h"
#include "platform/nativeload/NativeEntry.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::TempFolder;

TEST(NativeLibrary, LoadsOnceByNameAndFindsEntries) {
    auto lib = NativeLibrary::Load("vorexnativefileutil");
    EXPECT_EQ(NativeLibrary::Load("vorexnativefileutil"), lib);
    EXPECT_NE(lib->Path().find("libvorexnativefileutil.so"), std::string::npos);
    auto text = lib->GetFunction<const char*(int32_t)>("VorexFileUtil_ResultText");
    EXPECT_STREQ(text(VXFU_EXISTS), "exists");
    // The typed form takes the type from the C declaration; both name the same address.
    auto typed = VOREX_NATIVE_ENTRY(*lib, VorexFileUtil_ResultText);
    static_assert(std::is_same_v<decltype(typed), const char* (*)(int32_t)>);
    EXPECT_EQ(reinterpret_cast<void*>(typed), reinterpret_cast<void*>(text));
    EXPECT_THROW(NativeEntry<void (*)()>(*lib, "NoSuchEntryPoint"), EntryPointNotFoundException);
    try {
        lib->GetEntry("NoSuchEntryPoint");
        FAIL() << "a missing symbol was found";
    } catch (const EntryPointNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchEntryPoint"), std::string::npos) << e.what();
    }
}

TEST(NativeLibrary, MissingOrBrokenLibrariesRaiseWithTheLoaderText) {
    Vorex::Testing::FreshProcess(); // no search path or cached name of an earlier run
    try {
        NativeLibrary::Load("vorexnosuchlibrary");
        FAIL();
    } catch (const DllNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("libvorexnosuchlibrary.so"), std::string::npos) << e.what();
    }
    EXPECT_THROW(NativeLibrary::Load("../evil"), DllNotFoundException);

    // A search path is looked at before the build folder; an unloadable file there says why.
    TempFolder dir;
    Vorex::Testing::WriteFile(dir / "libvorexbroken.so", "not an ELF file");
    std::filesystem::copy_file(NativeLibrary::Load("vorexnativefileutil")->Path(), dir / "libvorexcopied.so");
    NativeLibrary::AddSearchPath(dir.Path());
    try {
        NativeLibrary::Load("vorexbroken");
        FAIL();
    } catch (const DllNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find(dir / "libvorexbroken.so"), std::string::npos) << e.what();
    }
    auto copied = NativeLibrary::Load("vorexcopied");
    EXPECT_EQ(copied->Path(), dir / "libvorexcopied.so");
    EXPECT_NE(copied->GetEntry("IsFileExist"), nullptr);
    Vorex::Testing::FreshProcess();
}
