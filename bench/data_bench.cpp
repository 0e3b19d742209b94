// Times SORT of 20,000 random floats (must stay under 50 ms: the sort is O(n log n), not
// the insertion sort's O(n^2)) and SAVE DATA of 16 MB across 200 VARADDR bindings (under
// 2 s: free memory is paged and bindings are found by binary search).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "core/parse_state.h"
#include "interpreter/variable_memory.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "language/memory_statement.h"
#include "language/sort.h"

using namespace tav;
namespace fs = std::filesystem;

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename Fn> double BestOf(int runs, Fn fn) {
    double best = 1e18;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, Ms(std::chrono::steady_clock::now() - start));
    }
    return best;
}

} // namespace

int main() {
    bool ok = true;
    ResetVariables(false);
    ResetSimulatedMemory();

    // SORT: the array is refilled before each run, outside the timing.
    DeclareVariables(u"a(19999)", 0);
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(-1e6, 1e6);
    double sortMs = 1e18;
    for (int run = 0; run < 3; ++run) {
        Value v;
        for (int k = 0; k < 20000; ++k) {
            InitValue(v, uniform(random));
            SetElementValue(0, u"A(" + Utf8ToText(std::to_string(k)) + u")", false, false, v);
        }
        sortMs = std::min(sortMs, BestOf(1, [] { CmdSort(u"a()"); }));
    }
    std::printf("SORT of 20,000 random floats: %.1f ms (limit 50)%s\n", sortMs,
                ErrorPending ? "  ERROR" : "");
    ok = ok && sortMs < 50 && !ErrorPending;

    // SAVE DATA: 200 bound variables, then 16 MB from the first binding on.
    const fs::path root = fs::temp_directory_path() / ("tav_data_bench_" + std::to_string(getpid()));
    fs::create_directories(root);
    DriveARoot = Utf8ToText(root.string() + "/");
    int64_t first = 0;
    for (int k = 0; k < 200; ++k) {
        const Text name = u"V" + Utf8ToText(std::to_string(k));
        DeclareVariables(name + u"(15)", 0);
        const int64_t address = VariableAddress(name + u"()", 0);
        if (k == 0)
            first = address;
    }
    const std::string statement =
        "SAVE DATA \"big.dat\", " + std::to_string(first) + ", 16777216";
    const double saveMs = BestOf(2, [&] {
        ClearError();
        SetStatementText(Utf8ToText(statement.substr(10)));
        CmdSaveLoadData(1);
    });
    std::error_code ec;
    const auto size = fs::file_size(root / "big.dat", ec);
    std::printf("SAVE DATA of 16 MB over 200 bindings: %.0f ms (limit 2000), %llu bytes%s\n", saveMs,
                static_cast<unsigned long long>(ec ? 0 : size),
                ErrorPending ? ("  ERROR " + TextToUtf8(ErrorMessage)).c_str() : "");
    ok = ok && saveMs < 2000 && !ErrorPending && size == 16777216;
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
