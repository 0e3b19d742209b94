#include <algorithm>

#include "editor/checker.h"

namespace tav {

std::vector<CheckProblem> ProblemList;
int DeployCheckOnly = 0;

void AddCheckProblem(int64_t line, std::u16string_view message) {
  for (const CheckProblem& p : ProblemList) {
    if (p.line == line && p.message == message) return;
  }
  if (ProblemList.size() >= MaxCheckProblems) return;
  ProblemList.push_back({line, Text(message)});
}

void AddCheckProblem(int64_t line, std::string_view utf8Message) {
  AddCheckProblem(line, Utf8ToText(utf8Message));
}

void SortProblemList() {
  std::stable_sort(ProblemList.begin(), ProblemList.end(),
                   [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
}

Text CheckReportList() {
  std::string list;
  const size_t shown = std::min<size_t>(ProblemList.size(), 15);
  for (size_t i = 0; i < shown; ++i) {
    const CheckProblem& p = ProblemList[i];
    if (p.line < 0) {
      list += "Library line " + std::to_string(-p.line);
    } else {
      list += "Line " + std::to_string(p.line);
    }
    list += ":  " + TextToUtf8(p.message) + "\n";
  }
  if (ProblemList.size() > 15) list += "... and " + std::to_string(ProblemList.size() - 15) + " more\n";
  return Utf8ToText(list);
}

} // namespace tav
