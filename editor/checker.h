// The program checker: reads the program in the editor without running it and lists
// what would fail or is suspect, marks those lines in the editor, and reports them.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text.h"

namespace tav {

struct CheckProblem {
  int64_t line = 0; // 1-based editor line; negative for a library line
  Text message;
};

// The problems of the last check: at most 200, no two equal (line and message), sorted
// by line after a check.
constexpr size_t MaxCheckProblems = 200;
extern std::vector<CheckProblem> ProblemList;

// 1 while Check and Deploy runs the check: board features the simulator lacks are then
// not reported.
extern int DeployCheckOnly;

// Adds a problem unless the same line already has the same message or the list is full.
void AddCheckProblem(int64_t line, std::u16string_view message);
void AddCheckProblem(int64_t line, std::string_view utf8Message);

// Sorts the list by line, stable (problems of one line keep their order).
void SortProblemList();

// The report text: one line per problem (at most 15), then "... and N more".
Text CheckReportList();

// Runs a whole check of the editor's program; returns the number of problems.
int CheckProgram();
// Shows the report of the list. Before a run it asks "Run anyway?" and returns true for
// Yes; otherwise it only informs and returns false. An empty list returns true at once.
bool ShowCheckReport(bool beforeRun);
// Simulate > Check Program.
void CheckProgramCommand();
// The checker before a run: false when it found problems and the user chose not to run.
bool CheckBeforeRun();
// Marker 4 and indicator 8 on the problem lines; and their removal.
void MarkProblemLines();
void ClearErrorMarks();
// Names declared by a DIM, LOCAL, CONST or STATIC list (arrays also in arrays).
void CollectDeclaredNames(std::u16string_view text, std::unordered_set<Text>& declared,
                          std::unordered_set<Text>& arrays);

} // namespace tav
