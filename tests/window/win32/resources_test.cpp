// What murkle.exe carries: its form description, icon, version and
// manifest, and that it is a GUI program that opens no console.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "probe.hpp"

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(MURKLE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    std::string_view Resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        const void* data = LockResource(LoadResource(module, found));
        return {static_cast<const char*>(data), SizeofResource(module, found)};
    }

    HMODULE module = nullptr;
};

TEST_F(Resources, FormDescriptionIsTheSourceFile) {
    std::ifstream in(MURKLE_FORM_DESCRIPTION, std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    ASSERT_FALSE(source.str().empty());
    EXPECT_EQ(Resource(L"TFORM1", MAKEINTRESOURCEW(10) /* RT_RCDATA */), source.str());
}

TEST_F(Resources, MainIconIsOne32By32ImageIn16Colours) {
    const std::string_view group = Resource(L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), 6u + 14u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(group.data());
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 1) << "one image";
    EXPECT_EQ(bytes[6], 32) << "width";
    EXPECT_EQ(bytes[7], 32) << "height";
    EXPECT_EQ(bytes[8], 16) << "colours";
}

TEST_F(Resources, CarriesVersionAndManifest) {
    EXPECT_FALSE(Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */).empty());
    const std::string_view manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    EXPECT_NE(manifest.find("asInvoker"), std::string_view::npos);
    // Told the density, which it scales to itself, rather than stretched.
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string_view::npos) << manifest.substr(0, 400);
}

// The headers of the mapped file. The optional header's fields read here sit
// at the same offsets in the 32-bit and the 64-bit format.
const IMAGE_NT_HEADERS* Headers(HMODULE module) {
    const auto* base =
        reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

TEST_F(Resources, IsAGuiProgram) {
    EXPECT_EQ(Headers(module)->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "no console window";
}

TEST_F(Resources, NamesItsOwnArchitectureAndOldestWindows) {
    // Windows refuses a manifest whose architecture is not the executable's.
    struct Architecture {
        WORD machine;
        const char* manifest;
        WORD major, minor;  // the oldest Windows the README promises
    };
    constexpr Architecture architectures[] = {
        {IMAGE_FILE_MACHINE_I386, "processorArchitecture=\"x86\"", 5, 0},
        {IMAGE_FILE_MACHINE_AMD64, "processorArchitecture=\"amd64\"", 5, 2},
    };
    const IMAGE_NT_HEADERS* headers = Headers(module);
    const Architecture* found = nullptr;
    for (const Architecture& a : architectures)
        if (a.machine == headers->FileHeader.Machine) found = &a;
    ASSERT_NE(found, nullptr) << "machine " << headers->FileHeader.Machine;
    EXPECT_EQ(found->machine, sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)
        << "the program under test is built for this test's architecture";
    const std::string_view manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    EXPECT_NE(manifest.find(found->manifest), std::string_view::npos) << manifest.substr(0, 200);

    const auto& optional = headers->OptionalHeader;
    EXPECT_EQ(optional.MajorOperatingSystemVersion, found->major);
    EXPECT_EQ(optional.MinorOperatingSystemVersion, found->minor);
    EXPECT_EQ(optional.MajorSubsystemVersion, found->major);
    EXPECT_EQ(optional.MinorSubsystemVersion, found->minor);
}

}  // namespace
