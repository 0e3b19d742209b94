/*
 * Keeps a list of watched expressions in step with the rows of a list gadget and works out the
 * text each row shows. Row r belongs to entry r of the settings' WatchList, so adding and removing
 * change both. A refresh passes each expression to EvaluateWatchExpression, which first checks its
 * names as plain text, then tries it as a whole structure, and hands only what remains to the
 * evaluator. While the window is hidden a refresh does nothing; showing it brings the rows up to
 * date.
 */
#include "editor/watch_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/parse_state.h"
#include "editor/code_editor.h"
#include "editor/debug_eval.h"
#include "editor/line_styler.h"
#include "interpreter/variables.h"
#include "language/type_definitions.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {
namespace {

constexpr int W = WindowWatch;
constexpr int Box = GadgetWatchExpression;
constexpr int List = GadgetWatchList;

std::vector<Text>& Watches() { return Settings.Editor.WatchList; }

bool ExistsInCallLevels(std::u16string_view key) {
  // The clamp keeps the index inside Scopes whatever CallDepth holds; level 0 is the global scope.
  for (int64_t level = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth); level >= 0; --level)
    if (Scopes[level].variables.Contains(key)) return true;
  return false;
}

// GP0 to GP29 and the like: the pin names PIN( ) and SETPIN take.
bool IsPinName(std::u16string_view name) {
  // Tests the shape only, on a name already in upper case: GP15 passes, GP and GPX do not.
  if (name.size() < 3 || name[0] != u'G' || name[1] != u'P') return false;
  for (size_t i = 2; i < name.size(); ++i)
    if (!IsDigitChar(name[i])) return false;
  return true;
}

bool EqualIgnoringCase(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// The names of an expression, checked before anything is evaluated: "" when every name
// is one that may be read, else the text to show in place of a value.
Text RefusedNameText(const Text& e) {
  size_t i = 0;
  while (i < e.size()) {
    const char16_t c = e[i];
    if (c == u'"') {
      const size_t close = e.find(u'"', i + 1);
      // A string that is not closed ends the name check; the evaluator then deals with the
      // expression.
      if (close == Text::npos) return Text();
      i = close + 1;
      continue;
    }
    // Skips a number such as &HFF whole, or its HFF would be looked up as a variable.
    if (c == u'&') {
      ++i;
      while (i < e.size() && IsNameChar(e[i])) ++i;
      continue;
    }
    // A letter straight after a name character starts no name, so the E of 2E5 is passed over.
    if (!IsNameStartChar(c) || (i > 0 && IsNameChar(e[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < e.size() && IsNameChar(e[end])) ++end;
    if (end < e.size() && IsTypeSuffixChar(e[end])) ++end;
    const Text name = UpperText(e.substr(i, end - i));
    i = end;
    size_t after = end;
    while (after < e.size() && IsBlankChar(e[after])) ++after;
    const bool bracket = after < e.size() && e[after] == u'(';
    // The two refusals come before the lookup of variables, so a refused name stays refused even
    // when a variable of that name exists.
    if (IsRefusedDebugName(name))
      return u"(not worked out: " + name + u" would change what the program sees)";
    if (IsProgramRoutineName(name)) return u"(not worked out: it would run the FUNCTION " + name + u")";
    // A structure, or an array of them, is kept under NAME{}; its members under NAME.M.
    if (ExistsInCallLevels(name) || (bracket && ExistsInCallLevels(name + u"()")) ||
        ExistsInCallLevels(name + u"{}"))
      continue;
    if (EditorStyleOfRoles(WordRoles(std::u16string_view(name))) != 0 || IsPinName(name)) continue;
    return u"(no variable " + name + u" yet)";
  }
  return Text();
}

// The key NAME{} of a structure, or an array of them, that the expression names whole:
// the level that holds it, or -1.
int64_t WholeStructureLevel(const Text& e, Text& name) {
  if (e.empty() || !IsNameStartChar(e[0])) return -1;
  for (char16_t c : e)
    if (!IsNameChar(c)) return -1;
  name = UpperText(e);
  // Searches from the innermost call outwards, so a routine's own structure is found before a
  // global one of the same name.
  for (int64_t level = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth); level >= 0; --level)
    if (Scopes[level].variables.Contains(name + u"{}")) return level;
  return -1;
}

Text VariableValueText(const Variable& v) {
  if (v.isString) return u"\"" + v.text + u"\"";
  return v.isInteger ? FormatInteger(v.integer) : FormatNumber(v.number);
}

Text BoundsText(const Variable& v) {
  return u"(" + DecimalText(v.ub1) + (v.ndims >= 2 ? u", " + DecimalText(v.ub2) : Text()) + u")";
}

// A whole structure: each member and its value, in the order of its TYPE (a member array
// by its bounds, a nested structure in brackets); an array of structures: its type and
// bounds, as the Variables view shows it.
Text StructureText(int64_t level, const Text& name, int depth = 0) {
  VariableMap& variables = Scopes[level].variables;
  // The entry NAME{} holds no member values: its text is the name of the TYPE, and ndims above 0
  // marks an array of structures.
  const Variable* marker = variables.Find(name + u"{}");
  if (!marker) return Text();
  if (marker->ndims > 0) return u"AS " + marker->text + u" " + BoundsText(*marker);
  const StructType* type = StructTypes.Find(marker->text);
  if (!type) return u"AS " + marker->text;
  Text out;
  for (const StructMember& m : type->members) {
    if (!out.empty()) out += u", ";
    const Text key = name + u"." + m.name;
    out += m.writtenName + u" = ";
    if (m.isStruct) {
      // Nested structures are written out by recursion, as in POS = (X = 3, Y = 4). The depth
      // limit ends it: a structure inside one at depth 8 shows as (...).
      out += depth < 8 ? u"(" + StructureText(level, key, depth + 1) + u")" : Text(u"(...)");
    } else if (const Variable* array = variables.Find(key + u"()"); array && m.ndims > 0) {
      out += u"array " + BoundsText(*array);
    } else if (const Variable* v = variables.Find(key)) {
      out += VariableValueText(*v);
    }
  }
  return out;
}

} // namespace

Text EvaluateWatchExpression(const Text& expression, Text& type) {
  type.clear();
  const Text e(TrimSpaces(expression));
  if (e.empty()) return Text();
  // Must come before the evaluation, which could otherwise run a FUNCTION of the program. The type
  // stays empty for a refused name, as it does for an evaluation error.
  const Text refused = RefusedNameText(e);
  if (!refused.empty()) return refused;
  Text structure;
  if (const int64_t level = WholeStructureLevel(e, structure); level >= 0) {
    type = u"STRUCT";
    return StructureText(level, structure);
  }
  Value result;
  Text error;
  if (!EvaluateQuietly(e, true, result, error)) return u"(" + error + u")";
  if (result.IsString()) {
    type = u"String";
    return u"\"" + result.text + u"\"";
  }
  type = u"Number";
  return FormatNumberValue(result);
}

void LayoutWatchWindow() {
  if (!WindowExists(W)) return;
  const int w = WindowWidth(W), h = WindowHeight(W);
  // The box and list stretch while the buttons keep their distance from the right edge. At a width
  // of 540 the box is 356 wide and the buttons stand at 370 and 454, the same places as when they
  // are created.
  ResizeGadget(Box, 6, 6, w - 184, 24);
  ResizeGadget(GadgetWatchAdd, w - 170, 6, 80, 24);
  ResizeGadget(GadgetWatchRemove, w - 86, 6, 80, 24);
  ResizeGadget(List, 6, 36, w - 12, h - 42);
}

void ShowWatchWindow(int show) {
  if (show && !WindowExists(W) && OpenStyledWindow(W) >= 0) {
    const GadgetParent into(W);
    CreateGadget(GadgetKind::TextField, Box, into, 6, 6, 356, 24);
    SetGadgetToolTip(Box, u"An expression to watch, e.g. x, a(3) * 2, LEFT$(n$, 4) or "
                          u"PIN(GP15): then Enter or Add Watch");
    CreateGadget(GadgetKind::Button, GadgetWatchAdd, into, 370, 6, 80, 24, u"Add Watch");
    CreateGadget(GadgetKind::Button, GadgetWatchRemove, into, 454, 6, 80, 24, u"Remove");
    SetGadgetToolTip(GadgetWatchRemove, u"Stop watching the selected expression");
    CreateGadget(GadgetKind::ListIcon, List, into, 6, 36, 528, 218, {},
                 GadgetGridLines | GadgetKeepSelection);
    AddGadgetColumn(List, 0, u"Expression", 170);
    AddGadgetColumn(List, 1, u"Value", 240);
    AddGadgetColumn(List, 2, u"Type", 80);
    // The two line feeds leave the Value and Type cells empty until RefreshWatchWindow fills them.
    for (const Text& watch : Watches()) AddGadgetItem(List, -1, watch + u"\n\n");
    AddKeyboardShortcut(W, KeyReturn, MenuIdWatchEnter);
    SetWindowSizeLimits(W, 300, 120, UiKeep, UiKeep);
    LayoutWatchWindow();
  }
  if (WindowExists(W)) {
    // Set before the refresh below, because RefreshWatchWindow returns at once while this is 0.
    WatchWindowShown = show ? 1 : 0;
    HideWindow(W, !show);
    if (show) {
      RefreshWatchWindow();
      ActivateWindow(W);
      SetActiveGadget(Box);
    }
  }
  SetMenuItemState(MenuBarMain, MenuIdWindowWatch, WatchWindowShown != 0);
}

void AddWatch(const Text& text) {
  const Text e(TrimSpaces(text));
  if (e.empty()) return;
  // The window has to be built before the new entry is stored: building it adds a row for each
  // stored watch, so the entry would otherwise get a second row below.
  if (!WatchWindowShown) ShowWatchWindow(1);
  if (!GadgetExists(List)) return;
  for (const Text& watch : Watches()) {
    // Case is ignored, so x and X count as one watch. A repeat leaves the typed text in the box,
    // which is cleared only after a watch is added.
    if (EqualIgnoringCase(watch, e)) {
      SetStatusText(u"Already in the Watch window: " + e);
      return;
    }
  }
  Watches().push_back(e);
  AddGadgetItem(List, -1, e + u"\n\n");
  SetGadgetText(Box, Text());
  RefreshWatchWindow();
}

void AddWatchFromSelection() {
  const int g = GadgetCodeEditor;
  if (!GadgetExists(g)) return;
  const int start = SciGetSelectionStart(g), end = SciGetSelectionEnd(g);
  std::string expression;
  // A selection that spans lines is not used; the word at the caret is taken instead.
  if (start != end && SciLineFromPosition(g, start) == SciLineFromPosition(g, end)) {
    expression = SciGetTextRange(g, start, end);
  } else {
    const int caret = SciGetCurrentPos(g);
    const int from = SciWordStartPosition(g, caret, true);
    int to = SciWordEndPosition(g, caret, true);
    const int next = SciGetCharAt(g, to);
    // The editor's word may end before the type suffix, so with the caret in n$ the $ is added
    // here. Without a word at the caret, a lone suffix character is not picked up.
    if (to > from && (next == '$' || next == '%' || next == '!')) ++to;
    if (to > from) expression = SciGetTextRange(g, from, to);
  }
  const Text text(TrimSpaces(Utf8ToText(expression)));
  if (text.empty()) {
    SetStatusText(u"Select an expression, or put the caret on a variable, then Add Watch");
    return;
  }
  AddWatch(text);
}

void RemoveWatch() {
  if (!GadgetExists(List)) return;
  const int selected = GetGadgetState(List);
  // No selection gives a negative index. The same index then removes the entry and its row, which
  // keeps later rows matched to their expressions.
  if (selected < 0 || selected >= int(Watches().size())) {
    SetStatusText(u"Select a watch to remove first");
    return;
  }
  Watches().erase(Watches().begin() + selected);
  RemoveGadgetItem(List, selected);
}

void RefreshWatchWindow() {
  if (!WatchWindowShown || !GadgetExists(List)) return;
  // The smaller of the two counts keeps both the list index and the row index in range.
  const int rows = std::min<int>(int(Watches().size()), CountGadgetItems(List));
  for (int r = 0; r < rows; ++r) {
    Text type;
    const Text value = EvaluateWatchExpression(Watches()[size_t(r)], type);
    // A cell is written only when its text differs, so a refresh that finds nothing new leaves the
    // list untouched.
    if (GetGadgetItemText(List, r, 1) != value) SetGadgetItemText(List, r, value, 1);
    if (GetGadgetItemText(List, r, 2) != type) SetGadgetItemText(List, r, type, 2);
  }
}

} // namespace tav
