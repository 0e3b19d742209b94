// Times two readers of outside input that must stay linear in its size: a settings file
// of 100,000 keys, and drive paths of thousands of parts (through a link to "..", and
// through real nested folders).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/ini_file.h"
#include "core/parse_state.h"
#include "language/drives.h"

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

// One path mapping; the error it raised (if any) is cleared for the next.
double MapPath(const Text& path, Text& result) {
  return BestOf(3, [&] {
    ClearError();
    result = PicoPathToPcPath(path);
  });
}

// The error raised, shortened, or "mapped".
std::string Outcome() {
  if (!ErrorPending) return "mapped";
  const std::string message = TextToUtf8(ErrorMessage);
  return message.size() > 50 ? message.substr(0, 50) + "..." : message;
}

Text Repeat(const char16_t* part, int count) {
  Text t;
  for (int i = 0; i < count; ++i) t += part;
  return t;
}

} // namespace

int main() {
  bool ok = true;

  Text ini = u"[Main]\n";
  for (int i = 0; i < 100000; ++i)
    ini += u"Key" + Utf8ToText(std::to_string(i)) + u" = " + Utf8ToText(std::to_string(i)) + u"\n";
  size_t keys = 0;
  const double iniMs = BestOf(3, [&] { keys = ParseIniText(ini).Groups[0].Keys.size(); });
  std::printf("settings file of %zu keys: read in %.1f ms (best of 3); target under 200 ms\n",
              keys, iniMs);
  ok = ok && iniMs < 200;

  std::error_code ec;
  const fs::path root = fs::temp_directory_path() / ("tav-files-bench-" + std::to_string(getpid()));
  fs::remove_all(root, ec);
  fs::create_directories(root / "d", ec);
  fs::create_directory_symlink("..", root / "d" / "up", ec);
  DriveARoot = Utf8ToText(root.string() + "/");

  Text result;
  // d/up/d/up/...: every other part is a link back to the folder above.
  const Text linked = Repeat(u"d/up/", 800) + u"file.txt";
  double ms = MapPath(linked, result);
  std::printf("1,600 parts through a link to \"..\": %.1f ms (%s)\n", ms,
              Outcome().c_str());
  ok = ok && ms < 200;

  const Text missing = Repeat(u"x/", 2000) + u"file.txt";
  ms = MapPath(missing, result);
  std::printf("2,000 parts below a missing folder: %.1f ms (%s)\n", ms,
              Outcome().c_str());
  ok = ok && ms < 200;

  fs::path deep = root;
  for (int i = 0; i < 1000; ++i) deep /= "n";
  fs::create_directories(deep, ec);
  const Text nested = Repeat(u"N/", 1000) + u"file.txt"; // names matched without case
  ms = MapPath(nested, result);
  std::printf("1,000 nested folders named in the wrong case: %.1f ms (%s)\n", ms,
              Outcome().c_str());
  ok = ok && ms < 200;

  const Text huge = Repeat(u"x/", 200000);
  ms = MapPath(huge, result);
  std::printf("a name of 400,000 characters: %.1f ms (%s)\n", ms,
              Outcome().c_str());
  ok = ok && ms < 200;

  fs::remove_all(root, ec);
  return ok ? 0 : 1;
}
