// The debugger's views against a program with big arrays: a 20,000-element number array
// and a 2,000-element string array, every element written. Times one Variables view refresh
// (rebuilt from nothing, the number array opened at its last page) and one refill of
// the Break On selectors, on the headless toolkit.
#include <chrono>
#include <cstdio>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/break_on.h"
#include "editor/variables_view.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"
#include "interpreter/run_glue.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

using namespace tav;

namespace {

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int RowNamed(const Text& name) {
  for (int i = 0; i < CountGadgetItems(GadgetVariablesList); ++i)
    if (GetGadgetItemText(GadgetVariablesList, i, 0) == name) return i;
  return -1;
}

// Double-clicks a row of the view (an array opens, a page row moves the page).
void DoubleClick(int row) {
  SetGadgetState(GadgetVariablesList, row);
  EditVariableValue();
}

} // namespace

int main() {
  StartOptions options;
  options.Headless = true;
  options.OpenNoProgram = true;
  if (StartTavrino(options) != 0) return 1;
  Settings.Layout.VariablesPanelShown = 1;
  // The arrays as a run leaves them, every element written (made here directly: the
  // benchmark times the views, not the run that fills them).
  ResetVariables(false);
  Variable& numbers = Scopes[0].variables.Insert(u"N()");
  numbers.ndims = 1;
  numbers.ub1 = 19999;
  for (int64_t i = 0; i <= numbers.ub1; ++i) ArrayElementAt(numbers, i, 0, true).SetNumber(i * 1.5);
  Variable& strings = Scopes[0].variables.Insert(u"S$()");
  strings.ndims = 1;
  strings.ub1 = 1999;
  strings.isString = true;
  for (int64_t i = 0; i <= strings.ub1; ++i)
    ArrayElementAt(strings, i, 0, true).SetStr(u"item " + DecimalText(i));
  Scopes[0].variables.Insert(u"I").number = 20000;

  // The number array opened and paged to its last elements.
  RefreshVariablesWindow();
  const int array = RowNamed(u"N()");
  if (array < 0) return 1;
  DoubleClick(array);
  for (int page = 0; page < 200; ++page) {
    int later = -1;
    for (int r = 0; r < CountGadgetItems(GadgetVariablesList); ++r)
      if (GetGadgetItemText(GadgetVariablesList, r, 2) == u"later elements") later = r;
    if (later < 0) break;
    DoubleClick(later);
  }

  constexpr int kRounds = 20;
  double refresh = 1e9, selectors = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    VariablesListSignature.clear();
    VariablesListKeys.clear();
    BreakSelectorSignature.clear();
    auto start = std::chrono::steady_clock::now();
    RefreshVariablesWindow();
    refresh = std::min(refresh, Ms(std::chrono::steady_clock::now() - start));
    BreakSelectorSignature.clear();
    start = std::chrono::steady_clock::now();
    FillBreakVariableSelectors();
    selectors = std::min(selectors, Ms(std::chrono::steady_clock::now() - start));
  }
  const int rows = CountGadgetItems(GadgetVariablesList);
  std::printf("views: refresh %.3f ms, selectors %.3f ms  (%d rows shown, %d selector items; best of %d; target "
              "both under 5 ms)\n",
              refresh, selectors, rows, CountGadgetItems(GadgetBreakVariableBase), kRounds);
  ShutdownFacilities();
  return refresh < 5 && selectors < 5 ? 0 : 1;
}
