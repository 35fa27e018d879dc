// The fake desktop keeps its resources in its state: there the fixture is
// stored before any test runs, as the other desktops carry it in the executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_desktop.hpp"

namespace {

class StoredForm final : public ::testing::Environment {
public:
    void SetUp() override {
        std::ifstream in(MURKLE_SEAM_FORM, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        fake_desktop::Desktop().resources["TSEAMFORM"] = bytes.str();
    }
};

// Registered before main runs; GoogleTest owns it from here on.
[[maybe_unused]] ::testing::Environment* const stored = ::testing::AddGlobalTestEnvironment(new StoredForm);

}  // namespace
