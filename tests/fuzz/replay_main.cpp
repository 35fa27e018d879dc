// Runs the fuzz entry once on each file named, and on every file in each
// folder named, so that the seed corpus is checked by the ordinary build
// without libFuzzer. A finding aborts inside the entry.
//
//   form_description_fuzz_replay tests/fuzz/corpus src/murkel1.dfm
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsNamedBy(const fs::path& argument) {
    if (!fs::is_directory(argument)) return {argument};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // a stable order for the log
    return files;
}

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);  // the name must be out before a finding aborts
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    bool unreadable = false;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> files = InputsNamedBy(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
            unreadable = true;
        }
        for (const fs::path& file : files) {
            if (Replay(file))
                ++replayed;
            else
                unreadable = true;
        }
    }
    std::printf("replay: %d inputs, no findings\n", replayed);
    return unreadable || replayed == 0 ? 1 : 0;
}
