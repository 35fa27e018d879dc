// The fixture of the tests that start the program and then work with its
// main window and text view.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "probe.hpp"

namespace probe {

class ProgramTest : public ::testing::Test {
protected:
    // Starts the program and waits for its main window and text view. Where
    // the test goes on afterwards, call it through ASSERT_NO_FATAL_FAILURE.
    void StartShowing(const Launch& launch) {
        program = std::make_unique<Program>(launch);
        form = program->WaitForWindow(L"TForm1");
        ASSERT_NE(form, nullptr) << "no main window";
        view = ViewOf(form);
        ASSERT_NE(view, nullptr) << "no text view";
    }

    std::unique_ptr<Program> program;
    HWND form = nullptr;
    HWND view = nullptr;
};

}  // namespace probe
