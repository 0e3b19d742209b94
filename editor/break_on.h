// Break On conditions: the eight rows of conditional breakpoints in the Command and
// Breakpoints window (26). Each row names a variable, an element, a whole array or a pin,
// a condition and a target; after every statement the run slice asks CheckBreakOn whether
// a row fired. This file also lays out window 26 (its columns, rows shown and height),
// draws the table's header and lamps and runs the column drag.
#pragma once
#include <array>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace tav {

struct WindowEvent;

// Condition kinds; the index of the condition selector's item.
constexpr int kBreakNone = 0;
constexpr int kBreakValueChange = 1;
constexpr int kBreakValueIncrease = 2;
constexpr int kBreakValueDecrease = 3;
constexpr int kBreakEqualsTarget = 4;
constexpr int kBreakAboveTarget = 5;
constexpr int kBreakBelowTarget = 6;
constexpr int kBreakRisingEdge = 7;
constexpr int kBreakFallingEdge = 8;

// One row of the table as last read from the window, with what its last test saw.
struct BreakOnRow {
  Text Name;           // the selector's choice: a variable key, NAME() or a pin choice
  int Kind = 0;        // kBreak...; 0 when unused or unticked
  Text Target;         // trimmed, one pair of enclosing double quotes removed
  double TargetNumber = 0; // Target read as a number (locale-free)
  Text LastText;       // a string's text at the last test (a number's is made from LastValue)
  double LastValue = 0; // number at the last test (0 for a string)
  int Primed = 0;      // 1 once tested since set or since the run began
  int WasMet = 0;      // the target condition held at the last test
};

inline constexpr int kBreakRows = 8;
inline std::array<BreakOnRow, kBreakRows> BreakOnRows;
inline int BreakOnRowsShown = 0;      // 3..8; 0 before the first layout
inline int BreakColumnDragging = -1;  // the border being dragged, 1..4, or -1
inline std::unordered_map<Text, int> BreakOnPinChoices; // selector text -> GP
inline Text BreakSelectorSignature;   // the selectors' items, each followed by LF

void ReadBreakOnTable();
// A run begins: every row is read again and tests its first value afresh, so nothing the
// last run left behind fires on the first statement.
void StartBreakOnRun();
// The row that fired (0..7) with its message, or -1.
int CheckBreakOn(Text& message);
void FillBreakVariableSelectors();
Text BreakRowValueText(const Text& choice);
void LayoutBreakRows();
// x of a column's left edge (0..4) in a table width; column 5 is its right edge.
int BreakColumnX(int column, int width);
void DragBreakColumns(const WindowEvent& event);
void DrawBreakOnTableHeader();
void DrawBreakOnLamps();
// Window 26: the command row and the Break On table placed in panel 111.
void LayoutCommandWindow();

// Window 26's gadgets 116..180 (rows, their selectors, boxes and buttons).
void BreakOnGadgetEvent(const WindowEvent& event);
// Clears the choice, condition and target of a row (a new or closed program, button ×).
void ClearBreakOnRow(int row);

// A new or closed program: the first three rows (those always shown) lose their choice,
// condition and target; the selectors are refilled and the table read again.
void ResetBreakOnRows();

// Forgets every row, the selector signature and the layout (start-up, tests).
void ResetBreakOnTable();

} // namespace tav
