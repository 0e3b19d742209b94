// Whole files read and written byte for byte, for tests that check what was saved.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tav::test {

// The file's bytes; "" when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace tav::test
