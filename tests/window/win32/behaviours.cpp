#include "behaviours.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace probe {

namespace {

constexpr char desktop[] = "windows";
// The columns before the expected values: the test, then windows, linux, web and terminal.
constexpr std::size_t firstExpect = 5;

// The suites of this desktop's test programs that check rows of the table.
// A row of any other suite fails in the program that calls
// RegisterBehavioursOfNoSuite, until a program here holds its suite.
// (Constant, so that it is there for the static initialisation that calls it.)
constexpr std::string_view heldSuites[] = {"MainWindow", "Failure", "Display", "Outside"};

bool Held(const std::string& suite) {
    return std::find(std::begin(heldSuites), std::end(heldSuites), suite) != std::end(heldSuites);
}

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

bool IsTestName(const std::string& name) {
    const auto dot = name.find('.');
    const auto word = [](const std::string& part) {
        return !part.empty() && std::isupper(static_cast<unsigned char>(part[0])) &&
               std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    return dot != std::string::npos && word(name.substr(0, dot)) && word(name.substr(dot + 1));
}

std::string SuiteOf(const std::string& test) { return test.substr(0, test.find('.')); }

std::vector<Behaviour> Read(const std::string& path) {
    std::ifstream table(path, std::ios::binary);
    std::vector<Behaviour> rows;
    if (!table) {
        // Fails where the rows of no suite are registered.
        rows.push_back({"Behaviours.TableIsRead", "", "no table at " + path, {}});
        return rows;
    }
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = Split(line, '\t');
        Behaviour row;
        row.name = fields[0];
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::string cell = fields.size() > 1 ? fields[1] : std::string();
        if (!IsTestName(row.name)) {
            row.error = where + "\"" + row.name + "\" is not a test's name (Suite.Name)";
            row.name = "Behaviours.Line" + std::to_string(number);
        } else if (fields.size() < firstExpect) {
            row.error = where + "a column of windows, linux, web and terminal is missing";
        } else if (cell == "yes") {
            row.test = row.name;
        } else if (IsTestName(cell)) {
            row.test = cell;
        } else if (cell.rfind("no:", 0) != 0 || cell.find_first_not_of(' ', 3) == std::string::npos) {
            row.error = where + "the windows column says \"" + cell +
                        "\": neither `yes`, a test's name, nor `no:` and why this desktop cannot check it";
        }
        for (std::size_t i = firstExpect; i < fields.size(); ++i) {
            const auto equals = fields[i].find('=');
            if (equals == std::string::npos) {
                row.error = where + "\"" + fields[i] + "\" is not key=value";
                continue;
            }
            row.expects[fields[i].substr(0, equals)] = fields[i].substr(equals + 1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

const std::string& Behaviour::Text(const std::string& key) const {
    const auto found = expects.find(key);
    if (found == expects.end()) throw std::runtime_error(name + " in behaviours.tsv expects no " + key);
    return found->second;
}

int Behaviour::Number(const std::string& key) const {
    const std::string& text = Text(key);
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size()) throw std::runtime_error(name + ": " + key + "=" + text + " is not a number");
    return value;
}

std::pair<int, int> Behaviour::Size(const std::string& key) const {
    const std::string& text = Text(key);
    const auto separator = text.find_first_of("x,");
    if (separator == std::string::npos) throw std::runtime_error(name + ": " + key + "=" + text + " is not a size");
    return {std::stoi(text.substr(0, separator)), std::stoi(text.substr(separator + 1))};
}

std::uint32_t Behaviour::Colour(const std::string& key) const {
    const std::string& text = Text(key);
    if (text.size() != 6 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        throw std::runtime_error(name + ": " + key + "=" + text + " is not RRGGBB");
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

std::vector<std::string> Behaviour::List(const std::string& key) const { return Split(Text(key), ','); }

const std::vector<Behaviour>& Behaviours() {
    static const std::vector<Behaviour> rows = Read(MURKLE_BEHAVIOUR_TABLE);
    return rows;
}

const Behaviour& Expected() {
    static const std::string every;
    return Expected(every);
}

const Behaviour& Expected(const std::string& row) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    const Behaviour* found = nullptr;
    int checked = 0;
    std::string errors;
    for (const Behaviour& behaviour : Behaviours()) {
        if (!behaviour.error.empty()) errors += "\n" + behaviour.error;
        if (behaviour.test != test) continue;
        ++checked;
        if (row.empty() || behaviour.name == row) found = &behaviour;
    }
    if (!row.empty() && !found)
        throw std::runtime_error("behaviours.tsv has no row " + row + " that " + test + " checks on " + desktop +
                                 errors);
    if (row.empty() && checked != 1)
        throw std::runtime_error("behaviours.tsv has " + std::to_string(checked) + " rows that " + test +
                                 " checks on " + desktop + ", not one" + errors);
    if (!found->error.empty()) throw std::runtime_error(found->error);
    return *found;
}

std::vector<std::pair<std::string, std::string>> UncheckedBehaviours(const std::string& suite) {
    std::set<std::string> registered;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& each = *unit.GetTestSuite(i);
        for (int j = 0; j < each.total_test_count(); ++j)
            registered.insert(std::string(each.name()) + "." + each.GetTestInfo(j)->name());
    }
    std::vector<std::pair<std::string, std::string>> unchecked;
    std::set<std::string> named;
    for (const Behaviour& row : Behaviours()) {
        // A row this desktop cannot check has no test; a row in error fails
        // under the test that checks it, if there is one, and its own name.
        const std::string test = row.test.empty() ? (row.error.empty() ? "" : row.name) : row.test;
        if (test.empty() || SuiteOf(test) != suite || registered.count(test) || !named.insert(test).second) continue;
        const std::string by = test == row.name ? "" : " by " + test;
        unchecked.emplace_back(test.substr(suite.size() + 1),
                               row.error.empty() ? "behaviours.tsv says " + std::string(desktop) + " checks " +
                                                       row.name + by + ", and no test of this program does"
                                                 : row.error);
    }
    return unchecked;
}

bool RegisterBehavioursOfNoSuite() {
    std::set<std::string> suites;
    for (const Behaviour& row : Behaviours()) {
        const std::string test = row.test.empty() ? (row.error.empty() ? "" : row.name) : row.test;
        if (!test.empty() && !Held(SuiteOf(test))) suites.insert(SuiteOf(test));
    }
    for (const std::string& suite : suites) RegisterUncheckedBehaviours<::testing::Test>(suite.c_str());
    return true;
}

}  // namespace probe
