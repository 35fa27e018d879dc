/*
 * Reads a JSON table of expected behaviours and failures and gives tests the values they check
 * against. The file is parsed once, at first use, and the rows built from it live until the
 * program ends, so references to them stay valid. A running test finds its own row through
 * Expected, while UncheckedBehaviours compares the rows with the tests registered in the program.
 * A table that cannot be read becomes a row carrying the error, so it shows up as a failed test
 * instead of an exception during static initialisation.
 */
#include "behaviours.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string_view>

#include "probe.hpp"

namespace probe {

namespace {

// The column of each row that is read here, also used in messages.
constexpr char desktop[] = "windows";

// The suites of this desktop's test programs that check rows of the table.
// A row of any other suite fails in the program that calls
// RegisterBehavioursOfNoSuite, until a program here holds its suite.
// (Constant, so that it is there for the static initialisation that calls it.)
constexpr std::string_view heldSuites[] = {"MainWindow", "Failure", "Display", "Outside"};

bool Held(const std::string& suite) {
    return std::find(std::begin(heldSuites), std::end(heldSuites), suite) != std::end(heldSuites);
}

// "MainWindow.PaintsOnlyAquaOnBlack" gives "MainWindow". A name without a dot is returned whole.
std::string SuiteOf(const std::string& test) { return test.substr(0, test.find('.')); }

// The table as read, or why it could not be.
struct Table {
    nlohmann::json json;
    // Empty when the table was parsed. Otherwise json is null and must not be searched for rows.
    std::string error;
};

// Keeps the error instead of throwing, because the callers treat it differently: Read makes a row
// of it and FailureCases throws it.
const Table& TheTable() {
    static const Table table = [] {
        std::ifstream file(MURKLE_BEHAVIOUR_TABLE, std::ios::binary);
        if (!file) return Table{{}, std::string("no table at ") + MURKLE_BEHAVIOUR_TABLE};
        try {
            return Table{nlohmann::json::parse(file), {}};
        } catch (const nlohmann::json::exception& e) {
            return Table{{}, std::string(MURKLE_BEHAVIOUR_TABLE) + ": " + e.what()};
        }
    }();
    return table;
}

std::vector<Behaviour> Read() {
    const Table& table = TheTable();
    // Fails where the rows of no suite are registered.
    if (!table.error.empty()) return {{"Behaviours.TableIsRead", "", table.error, {}}};
    std::vector<Behaviour> rows;
    // One malformed row discards all rows read before it, so tests never run against half a table.
    try {
        for (const nlohmann::json& row : table.json.at("behaviours")) {
            Behaviour behaviour;
            behaviour.name = row.at("test").get<std::string>();
            const auto cell = row.at(desktop).get<std::string>();
            // A cell of "yes" means the test has the row's own name. One starting with "no:"
            // leaves the test empty, as this desktop cannot check the row, and any other text is
            // the full name of the test that checks it instead.
            if (cell == "yes")
                behaviour.test = behaviour.name;
            else if (cell.rfind("no:", 0) != 0)
                behaviour.test = cell;
            // Without this key expects stays null, and Value then reports every key as missing.
            if (row.contains("expects")) behaviour.expects = row.at("expects");
            rows.push_back(std::move(behaviour));
        }
    } catch (const nlohmann::json::exception& e) {
        // Read while the tests are registered, before any runs: a table of
        // another form than behaviours_form_test.py holds it to is one failed test.
        return {{"Behaviours.TableIsRead", "", std::string(MURKLE_BEHAVIOUR_TABLE) + ": " + e.what(), {}}};
    }
    return rows;
}

}  // namespace

// Returns a reference into this row, valid as long as the row is. A missing key throws with the
// row's name, which the JSON library's own error would not give.
const nlohmann::json& Behaviour::Value(const std::string& key) const {
    if (!expects.contains(key)) throw std::runtime_error(name + " in behaviours.json expects no " + key);
    return expects.at(key);
}

std::string Behaviour::Text(const std::string& key) const { return Value(key).get<std::string>(); }

int Behaviour::Number(const std::string& key) const { return Value(key).get<int>(); }

std::pair<int, int> Behaviour::Size(const std::string& key) const {
    const nlohmann::json& pair = Value(key);
    if (!pair.is_array() || pair.size() != 2) throw std::runtime_error(name + ": " + key + " is not two numbers");
    return {pair[0].get<int>(), pair[1].get<int>()};
}

// Accepts lower-case digits only, so "#00ffff" gives 0x00FFFF. The form is checked first because
// stoul would also take a sign or stop quietly at the first wrong character.
std::uint32_t Behaviour::Colour(const std::string& key) const {
    const std::string text = Text(key);
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        throw std::runtime_error(name + ": " + key + "=" + text + " is not #rrggbb");
    return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

std::vector<std::string> Behaviour::List(const std::string& key) const {
    return Value(key).get<std::vector<std::string>>();
}

const std::vector<Behaviour>& Behaviours() {
    static const std::vector<Behaviour> rows = Read();
    return rows;
}

const Behaviour& Expected() {
    // An empty name means no filter by row.
    static const std::string every;
    return Expected(every);
}

const Behaviour& Expected(const std::string& row) {
    // Null outside a running test, so this may be called only from a test or its fixture.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    const Behaviour* found = nullptr;
    int checked = 0;
    std::string errors;
    for (const Behaviour& behaviour : Behaviours()) {
        // The row of an unreadable table has no test and never matches. Its error is collected so
        // that the exception about zero rows also says why there are none.
        if (!behaviour.error.empty()) errors += "\n" + behaviour.error;
        if (behaviour.test != test || (!row.empty() && behaviour.name != row)) continue;
        ++checked;
        found = &behaviour;
    }
    // None means table and tests have drifted apart. Several mean one test checks more than one
    // row and has to name the row it wants.
    if (checked != 1)
        throw std::runtime_error("behaviours.json has " + std::to_string(checked) + " rows " +
                                 (row.empty() ? "" : "named " + row + " ") + "that " + test + " checks on " + desktop +
                                 ", not one" + errors);
    return *found;
}

std::vector<FailureCase> FailureCases(const std::string& where) {
    const Table& table = TheTable();
    if (!table.error.empty()) throw std::runtime_error(table.error);
    std::vector<FailureCase> cases;
    for (const nlohmann::json& failure : table.json.at("failures")) {
        // An empty place selects the failures of all places.
        if (!where.empty() && failure.at("where").get<std::string>() != where) continue;
        const nlohmann::json& next = failure.at("next");
        // A null "next" becomes 0.
        cases.push_back({failure.at("fault").get<std::string>(), next.is_null() ? 0 : next.get<int>(),
                         Utf16(failure.at("message").get<std::string>())});
    }
    return cases;
}

// Returned by value, since the vector searched here is gone once the function ends.
std::wstring MessageOf(const std::string& fault) {
    for (const FailureCase& c : FailureCases())
        if (c.fault == fault) return c.message;
    throw std::runtime_error("behaviours.json has no failure " + fault);
}

std::vector<std::pair<std::string, std::string>> UncheckedBehaviours(const std::string& suite) {
    std::set<std::string> registered;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // The total counts include tests that are disabled or filtered out, so running a selection
    // does not report the rest as unchecked.
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& each = *unit.GetTestSuite(i);
        for (int j = 0; j < each.total_test_count(); ++j)
            registered.insert(std::string(each.name()) + "." + each.GetTestInfo(j)->name());
    }
    std::vector<std::pair<std::string, std::string>> unchecked;
    std::set<std::string> named;
    for (const Behaviour& row : Behaviours()) {
        // A row this desktop cannot check has no test; a table that cannot
        // be read fails under the one row that says so.
        const std::string test = row.test.empty() ? (row.error.empty() ? "" : row.name) : row.test;
        // The insertion comes last, so a name is recorded only once it is to be reported. Several
        // rows checked by the same test thus yield one entry.
        if (test.empty() || SuiteOf(test) != suite || registered.count(test) || !named.insert(test).second) continue;
        const std::string by = test == row.name ? "" : " by " + test;
        // Drops the suite and the dot, leaving the bare test name.
        unchecked.emplace_back(test.substr(suite.size() + 1),
                               row.error.empty() ? "behaviours.json says " + std::string(desktop) + " checks " +
                                                       row.name + by + ", and no test of this program does"
                                                 : row.error);
    }
    return unchecked;
}

// An unreadable table counts here under the suite Behaviours, which is not among the held ones, so
// its error is reported too. The set registers each suite once however many rows it has, and the
// result lets a static variable's initialiser make the call.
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
