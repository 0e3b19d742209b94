/*
 * Collects what a check of the program finds in ProblemList, then gives it out as a text report or
 * as marks in the code editor. Both AddCheckProblem overloads feed this one list, which drops
 * repeats and stops growing at MaxCheckProblems. SortProblemList has to run before CheckReportList
 * for a report in line order, since neither adding nor reporting sorts.
 */
#include <algorithm>

#include "core/ids.h"
#include "editor/checker.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"

namespace tav {

std::vector<CheckProblem> ProblemList;
int DeployCheckOnly = 0;

namespace {
constexpr int G = GadgetCodeEditor;
} // namespace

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
  // Stable, so problems of one line stay in the order they were added.
  std::stable_sort(ProblemList.begin(), ProblemList.end(),
                   [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
}

Text CheckReportList() {
  std::string list;
  const size_t shown = std::min<size_t>(ProblemList.size(), 15);
  for (size_t i = 0; i < shown; ++i) {
    const CheckProblem& p = ProblemList[i];
    list += TextToUtf8(FormatLineNumber(int(p.line)));
    list += ":  " + TextToUtf8(p.message) + "\n";
  }
  if (ProblemList.size() > 15) list += "... and " + std::to_string(ProblemList.size() - 15) + " more\n";
  return Utf8ToText(list);
}

void MarkProblemLines() {
  ClearErrorMarks();
  if (!GadgetExists(G)) return;
  SciSetIndicatorCurrent(G, 8);
  for (const CheckProblem& p : ProblemList) {
    if (p.line < 1 || p.line > SciGetLineCount(G)) continue;
    const int line = int(p.line - 1);
    SciMarkerAdd(G, line, 4);
    const int start = SciGetLineIndentPosition(G, line);
    const int end = SciGetLineEndPosition(G, line);
    if (end > start) SciIndicatorFillRange(G, start, end - start);
  }
}

void ClearErrorMarks() {
  if (!GadgetExists(G)) return;
  SciMarkerDeleteAll(G, 4);
  SciSetIndicatorCurrent(G, 8);
  SciIndicatorClearRange(G, 0, SciGetLength(G));
}

} // namespace tav
