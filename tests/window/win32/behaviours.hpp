// The table every desktop's window tests share (behaviours.json), as the
// Windows window tests read it: each test takes what it expects from the row
// it checks, looked up by its own name, and a row that Windows is to check
// but no test here does is a failing test of its own. Its form is checked
// once, by behaviours_form_test.py; a value of another type than asked for
// fails the test that asks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace probe {

// A row of the table, with this desktop's column read.
struct Behaviour {
    std::string name;   // Suite.Name, as the table names it
    std::string test;   // the test that checks it here; empty: this desktop cannot
    std::string error;  // why the table could not be read, if it could not
    nlohmann::json expects = nlohmann::json::object();

    // The value of `key`; each throws, failing the test, where there is none.
    std::string Text(const std::string& key) const;
    int Number(const std::string& key) const;
    std::pair<int, int> Size(const std::string& key) const;       // [WIDTH, HEIGHT], or [X, Y], [LEAST, MOST]
    std::uint32_t Colour(const std::string& key) const;           // #rrggbb as 0x00RRGGBB
    std::vector<std::string> List(const std::string& key) const;  // [TEXT, ...]

private:
    const nlohmann::json& Value(const std::string& key) const;
};

// The table's rows, read once.
const std::vector<Behaviour>& Behaviours();

// The row the running test checks; `row` names it where the test checks
// several. Throws, failing the test, where the table has no such row for
// this desktop. (Two functions, not a default argument: a reference bound
// to what is called with a temporary looks dangling to newer compilers.)
const Behaviour& Expected();
const Behaviour& Expected(const std::string& row);

// A failure of the test build that means the same on every desktop.
struct FailureCase {
    std::string fault;
    int next = 0;  // in a tick: the frame the noise goes on with under the box
    std::wstring message;
};

// The failures at the entry ("entry"), in a tick ("tick"), or all.
std::vector<FailureCase> FailureCases(const std::string& where = {});
// The message of `fault`, exactly as the user reads it.
std::wstring MessageOf(const std::string& fault);

// The rows of `suite` this desktop is to check and no test of this program
// registered yet does, each with why its test fails.
std::vector<std::pair<std::string, std::string>> UncheckedBehaviours(const std::string& suite);

template <class Fixture>
class UncheckedBehaviour : public Fixture {
public:
    explicit UncheckedBehaviour(std::string why) : why_(std::move(why)) {}

protected:
    // The fixture's own set-up would start the program for nothing.
    void SetUp() override {}
    void TearDown() override {}
    void TestBody() override { FAIL() << why_; }

private:
    std::string why_;
};

// Registers a failing test for each row of `suite` that Windows is to check
// and no test of `Fixture` does. Call it once the suite's tests are defined
// (at the end of their file): a row then cannot be skipped here in silence.
template <class Fixture>
bool RegisterUncheckedBehaviours(const char* suite) {
    for (auto& [name, why] : UncheckedBehaviours(suite)) {
        ::testing::RegisterTest(suite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [why = why]() -> Fixture* { return new UncheckedBehaviour<Fixture>(why); });
    }
    return true;
}

// The same for rows of suites that no Windows test program holds; called
// by one program only.
bool RegisterBehavioursOfNoSuite();

}  // namespace probe
