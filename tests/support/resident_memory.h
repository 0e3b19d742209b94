// The memory this test process holds, for the tests that check what big arrays cost.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

namespace tav::test {

// The resident set of this process in KB (VmRSS), or -1 when /proc can't tell.
inline int64_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

} // namespace tav::test
