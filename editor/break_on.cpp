/*
 * Watches variables, array elements and pins while a program runs and reports the first table row
 * whose condition fires. The window's gadgets are the source: ReadBreakOnTable copies them into
 * BreakOnRows, and CheckBreakOn compares those rows with live values, keeping in each row what it
 * saw last. FillBreakVariableSelectors rebuilds the choices together with BreakOnPinChoices, the
 * map by which a choice is recognised as a pin. The rest places and paints the table, with column
 * positions all coming from BreakColumnX. Code that changes a row's gadgets must call
 * ReadBreakOnTable afterwards, or the run goes on testing the old row.
 */
#include "editor/break_on.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/text.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

namespace tav {
namespace {

constexpr int kLeftWidth = 72; // lamp, use box and clear button of each row
// LayoutBreakRows sizes the panel and window by this height and LayoutCommandWindow spaces the
// rows by it, so both must keep using the same value.
constexpr int kRowHeight = 26;
constexpr int kHeaderHeight = 21;
constexpr uint32_t kButtonFace = 0xF0F0F0;

// Indexed by a row's Kind, so the order must follow the kBreak constants; the empty first entry
// stands for kBreakNone.
const char16_t* const kKindWords[] = {u"",
                                      u"changed",
                                      u"increased",
                                      u"decreased",
                                      u"reached the target",
                                      u"went above the target",
                                      u"went below the target",
                                      u"rising edge",
                                      u"falling edge"};
const char16_t* const kColumnTitles[] = {u"Variable", u"Current Value", u"Break On...", u"Target",
                                         u"Index"};


bool EndsWith(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

Text Quoted(const Text& text) { return u"\"" + text + u"\""; }

// A target read as a number whatever the locale: the longest number at its start, 0 when
// there is none (so "10 V" reads as 10 and "abc" as 0).
double TargetAsNumber(const Text& target) {
  std::string ascii;
  for (char16_t c : target) {
    // The first character outside ASCII ends the number, so each remaining one fits a char
    // unchanged.
    if (c > 127) break;
    ascii += char(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // std::from_chars accepts a minus sign but no plus sign, so "+5" would otherwise read as 0.
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  // A number too large for a double also reports an error, and so gives 0 like text without
  // digits.
  return result.ec == std::errc() ? value : 0;
}

// The variable of a key, looked up from the current call level down to the globals.
Variable* FindInCallLevels(std::u16string_view key, int64_t& level) {
  // On success level tells the caller which scope held the variable, which PeekElementAt needs
  // later; when nothing is found it ends at -1.
  const uint64_t hash = NameHash(key);
  for (level = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth); level >= 0; --level)
    if (Variable* v = Scopes[level].variables.Find(key, hash)) return v;
  return nullptr;
}

// An element chosen by its key NAME(i): its array is the one of the first call level, from
// the current one down, that holds NAME(), as the program would find it. nullptr when no
// level does or the element lies outside it; element as PeekElementAt gives it (none for
// an element never written, which holds 0 or "").
const Variable* FindElementInCallLevels(std::u16string_view key, VarRef& element) {
  // Cleared before the first return, so a caller never sees an element left from an earlier
  // lookup.
  element = {};
  if (!IsElementKey(key)) return nullptr;
  const std::u16string_view name = key.substr(0, key.rfind(u'('));
  // Arrays are stored under NAME(), so the key "A(3)" is cut to "A" and hashed with "()" as a
  // second piece, without building a joined string.
  const uint64_t hash = NameHash(name, u"()");
  for (int64_t level = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth); level >= 0; --level)
    if (Scopes[level].variables.Find(name, u"()", hash)) return PeekElementAt(level, key, element);
  return nullptr;
}

// Returns -1 for a choice that is not a pin, since GP 0 is a valid result. The text must match a
// selector item exactly, as FillBreakVariableSelectors built it.
int PinChoiceGp(const Text& choice) {
  if (BreakOnPinChoices.empty()) return -1;
  const auto found = BreakOnPinChoices.find(choice);
  return found == BreakOnPinChoices.end() ? -1 : found->second;
}

// Folds ASCII letters only. When one text is the start of the other the shorter sorts first, which
// keeps this a valid ordering for std::sort.
bool LessIgnoringCase(const Text& a, const Text& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// What a row watches: the selector's choice, or for an array with an index typed in the
// row's Index column that element (A() with 3 watches A(3), B() with "1, 2" B(1,2)). An
// array row without an index watches any element of it.
Text RowChoice(int row) {
  // Item 0 of the selector is the blank one, so only a state above 0 counts as a choice.
  const int g = GadgetBreakVariableBase + row;
  Text choice = GetGadgetState(g) > 0 ? GetGadgetText(g) : Text();
  if (!EndsWith(choice, u"()")) return choice;
  Text index;
  for (char16_t c : GetGadgetText(GadgetBreakIndexBase + row))
    if (c != u' ' && c != u'\t') index += c;
  if (index.empty()) return choice;
  // Drops the closing bracket of "B()" and puts the index in its place: "1, 2", already stripped
  // of blanks, gives "B(1,2)".
  choice.pop_back();
  return choice + index + u")";
}

int Clamped(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// The rectangle is clipped to the image, so callers may let it run over an edge without writing
// outside Pixels.
void FillRect(Image& image, int x, int y, int w, int h, uint32_t colour) {
  for (int j = std::max(y, 0); j < std::min(y + h, image.Height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, image.Width); ++i)
      image.Pixels[size_t(j) * size_t(image.Width) + size_t(i)] = colour;
}

} // namespace

// Copies the gadgets into BreakOnRows and derives the run's flags from them. It can be called at
// any time during a run, because a row that has not changed keeps its last value and goes on from
// there.
void ReadBreakOnTable() {
  if (!GadgetExists(GadgetBreakVariableBase)) return;
  BreakOnActive = 0;
  bool wholeArray = false;
  for (int i = 0; i < kBreakRows; ++i) {
    BreakOnRow& row = BreakOnRows[size_t(i)];
    const Text choice = RowChoice(i);
    int kind = std::max(GetGadgetState(GadgetBreakConditionBase + i), 0);
    // An unticked row is stored as kind 0. Ticking it again therefore counts as a change and makes
    // the row start afresh.
    if (kind > kBreakFallingEdge || !GetGadgetState(GadgetBreakEnableBase + i)) kind = 0;
    Text target(TrimSpaces(GetGadgetText(GadgetBreakTargetBase + i)));
    // The length test leaves a lone quote as it is, while a pair with nothing between becomes an
    // empty target.
    if (target.size() > 1 && target.front() == u'"' && target.back() == u'"')
      target = target.substr(1, target.size() - 2);
    if (choice != row.Name || kind != row.Kind || target != row.Target) {
      row.Name = choice;
      row.Kind = kind;
      row.Target = target;
      row.TargetNumber = TargetAsNumber(target);
      // The next CheckBreakOn then only records a value, so the new setting is never compared with
      // what the old one saw. WasMet needs no reset here, as that same check overwrites it.
      row.Primed = 0;
    }
    if (!row.Name.empty() && row.Kind != 0) BreakOnActive = 1;
    // Rows without an active condition count too, because BreakRowValueText also needs the last
    // element's key to fill their value cell.
    if (EndsWith(row.Name, u"()")) wholeArray = true;
  }
  ElementCacheBypass = wholeArray ? 1 : 0;
  ++ArrayShapeChanges; // element reads record their keys again, or stop
}

// The history is cleared here explicitly, since ReadBreakOnTable leaves Primed alone in rows whose
// settings are the same as before.
void StartBreakOnRun() {
  for (BreakOnRow& row : BreakOnRows) {
    row.Primed = 0;
    row.WasMet = 0;
    row.LastValue = 0;
    row.LastText.clear();
  }
  ReadBreakOnTable();
}

// Tests every row even after one has fired, so that all of them record their current value. If
// rows 1 and 3 fire on the same statement, row 1 is returned and row 3's change is used up: it
// will not be reported at the next statement.
int CheckBreakOn(Text& message) {
  int fired = -1;
  for (int i = 0; i < kBreakRows; ++i) {
    BreakOnRow& row = BreakOnRows[size_t(i)];
    if (row.Kind == 0 || row.Name.empty()) continue;
    // Pins are tried first; a choice missing from the pin map is looked up as a variable.
    const int gp = PinChoiceGp(row.Name);
    VarRef value; // the scalar or element seen, when there is one
    const Text* elementKey = nullptr;
    bool isString = false;
    // Stays 0 for a string and for an element that has no stored value yet.
    double v = 0;
    if (gp >= 0) {
      v = PinWatchValue(gp);
    } else {
      int64_t level = 0;
      Variable* found = FindInCallLevels(row.Name, level);
      if (!found) {
        // A typed element: one not written yet counts as 0 or "", so its first change
        // fires like any other.
        const Variable* array = FindElementInCallLevels(row.Name, value);
        if (!array) continue; // not there (yet): the row keeps its last values
        isString = array->isString;
      } else if (found->ndims > 0) {
        // A row for a whole array looks only at the element whose key was recorded last. It keeps
        // one last value for the array, not one per element, so after A(1) seen as 5 a recorded
        // A(2) holding 7 counts as a rise from 5 to 7.
        elementKey = LastElementKeys.Find(row.Name);
        if (!elementKey) continue; // the array has not been used since the run began
        isString = found->isString;
        PeekElementAt(level, *elementKey, value);
      } else {
        value = found;
        isString = found->isString;
      }
      if (value && !isString) v = value.Number();
    }
    // A number's text is made only for a message or for Value Change, and only when the
    // value moved: the same number always formats the same.
    const std::u16string_view text = isString && value ? value.Str() : std::u16string_view();
    // An empty target is a real target for a string, which can equal "", but for a number it means
    // no target, so met stays false. Kinds without a target also get a result here, which the
    // switch below ignores.
    bool met = false;
    if (isString) {
      const int order = CompareText(text, row.Target);
      met = row.Kind == kBreakAboveTarget ? order > 0
            : row.Kind == kBreakBelowTarget ? order < 0
                                            : order == 0;
    } else if (!row.Target.empty()) {
      const double n = row.TargetNumber;
      met = row.Kind == kBreakAboveTarget ? v > n : row.Kind == kBreakBelowTarget ? v < n : v == n;
    }
    bool fires = false;
    // The first test of a row has nothing to compare with, so it only stores what it sees.
    if (row.Primed) {
      switch (row.Kind) {
      case kBreakValueChange:
        // A number must differ in its displayed text as well as its value, so a difference too
        // small to show does not fire. Comparing the values first skips the formatting when
        // nothing moved.
        fires = isString ? text != row.LastText
                         : v != row.LastValue && FormatNumber(v) != FormatNumber(row.LastValue);
        break;
      case kBreakValueIncrease: fires = !isString && v > row.LastValue; break;
      case kBreakValueDecrease: fires = !isString && v < row.LastValue; break;
      case kBreakEqualsTarget:
      case kBreakAboveTarget:
      // Fires on reaching the condition, not while it lasts. With "went above" and target 10, the
      // values 9, 11, 12 fire once at 11; the value must come back to 10 or lower before the row
      // can fire again.
      case kBreakBelowTarget: fires = met && !row.WasMet; break;
      // Any value other than 0 counts as high, negative ones included: 0 to 5 fires, 5 to 7 does
      // not.
      case kBreakRisingEdge: fires = !isString && row.LastValue == 0 && v != 0; break;
      case kBreakFallingEdge: fires = !isString && row.LastValue != 0 && v == 0; break;
      default: break;
      }
    }
    if (fires && fired < 0) {
      fired = i;
      // The old value has to be taken here, before the end of the loop overwrites it. For a string
      // S$ going from a to b the message reads "Break On: S$ changed (a -> b)".
      const Text was = isString ? row.LastText : FormatNumber(row.LastValue);
      message = u"Break On: " + row.Name + u" " + kKindWords[row.Kind];
      if (elementKey) message += u" at " + *elementKey;
      message += u" (" + was + u" -> " + (isString ? Text(text) : FormatNumber(v)) + u")";
      if (gp >= 0) message += u", changed on the Pico picture while this line ran";
    }
    // From here the row records what it saw, whether or not it fired. Rows skipped by a continue
    // above do not get here and keep their earlier state.
    row.Primed = 1;
    if (isString) {
      if (row.LastText != text) row.LastText = text;
    } else if (!row.LastText.empty()) {
      // A row that now sees a number drops its old text, just as a string stores 0 in LastValue,
      // so no stale value of the other type remains.
      row.LastText.clear();
    }
    row.LastValue = isString ? 0 : v;
    row.WasMet = met ? 1 : 0;
  }
  return fired;
}

// Tries the choice as a pin, a plain variable, a whole array and a single element, in that order.
// The result is empty when none of them can be found.
Text BreakRowValueText(const Text& choice) {
  if (choice.empty()) return Text();
  const int gp = PinChoiceGp(choice);
  if (gp >= 0) return FormatNumber(PinWatchValue(gp));
  int64_t level = 0;
  const Variable* found = FindInCallLevels(choice, level);
  if (found && found->ndims == 0) {
    if (found->isString) return Quoted(found->text);
    return found->isInteger ? FormatInteger(found->integer) : FormatNumber(found->number);
  }
  // An element: typed in the row, or the one a whole array's row saw last.
  VarRef element;
  // Kept for its isString, which decides between "" and 0 when the element itself has no stored
  // value.
  const Variable* array = found;
  if (!found) {
    array = FindElementInCallLevels(choice, element);
    if (!array) return Text();
  } else {
    const Text* key = LastElementKeys.Find(choice);
    if (!key) {
      // With no element recorded yet the cell shows the upper bounds instead, such as "array (10)"
      // or "array (10, 5)".
      return found->ndims == 1 ? u"array (" + DecimalText(found->ub1) + u")"
                               : u"array (" + DecimalText(found->ub1) + u", " + DecimalText(found->ub2) + u")";
    }
    // Uses the level where FindInCallLevels found the array, so an array of the same name in
    // another scope is not read by mistake.
    PeekElementAt(level, *key, element);
  }
  if (!element) return array->isString ? Text(u"\"\"") : Text(u"0");
  if (element.IsString()) return Quoted(Text(element.Str()));
  return element.IsInteger() ? FormatInteger(element.Integer()) : FormatNumber(element.Number());
}

// Collects the choices as sorted variables, then sorted named pins, then unnamed pins in GP order.
// The selectors are rebuilt only when that list has changed, but the value cells are brought up to
// date on each call.
void FillBreakVariableSelectors() {
  if (!GadgetExists(GadgetBreakVariableBase)) return;
  std::vector<Text> items;
  const int64_t depth = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth);
  // Variables and arrays by name: an array row's element is typed in its Index column.
  for (int64_t level = 0; level <= depth; ++level)
    Scopes[level].variables.ForEach([&](const Text& key, const Variable& variable) {
      // Constants are left out, and so are keys ending in "{}".
      if (!variable.isConstant && !EndsWith(key, u"{}")) items.push_back(key);
    });
  // Keys are upper case, so a name held by several levels sorts into one run.
  std::sort(items.begin(), items.end(), LessIgnoringCase);
  // std::unique removes only neighbours that are equal, so it depends on the sort just before it.
  items.erase(std::unique(items.begin(), items.end()), items.end());

  // The map is rebuilt even if the selectors stay as they are, so it must be filled with exactly
  // the texts that go into the items.
  BreakOnPinChoices.clear();
  std::vector<Text> named;
  bool namedGp[kPinCount] = {};
  PinNameMap.ForEach([&](const Text& name, int gp) {
    // Also protects namedGp, which is indexed by gp below.
    if (gp < 0 || gp >= kPinCount) return;
    const int physical = PhysicalPinOf(gp);
    // A physical number below 1 means there is no header pin to name, so only the GP number is
    // added to the text.
    const Text item = physical < 1
                          ? name + u" (GP" + DecimalText(gp) + u")"
                          : name + u" (pin " + DecimalText(physical) + u", GP" + DecimalText(gp) + u")";
    BreakOnPinChoices[item] = gp;
    named.push_back(item);
    namedGp[gp] = true;
  });
  std::sort(named.begin(), named.end(), LessIgnoringCase);
  items.insert(items.end(), named.begin(), named.end());
  for (int gp = 0; gp < kPinCount; ++gp) {
    const int64_t mode = PinTable[gp].PinMode;
    // A pin with a name is already listed whatever its mode; an unnamed one appears only when its
    // mode is neither kPinOff nor kPinOwned.
    if (namedGp[gp] || mode == kPinOff || mode == kPinOwned) continue;
    const int physical = PhysicalPinOf(gp);
    const Text item = physical < 1 ? u"GP" + DecimalText(gp) + u" (on-board)"
                                   : u"GP" + DecimalText(gp) + u" (pin " + DecimalText(physical) + u")";
    BreakOnPinChoices[item] = gp;
    items.push_back(item);
  }

  Text signature;
  for (const Text& item : items) signature += item + u"\n";
  if (signature != BreakSelectorSignature) {
    BreakSelectorSignature = std::move(signature);
    for (int i = 0; i < kBreakRows; ++i) {
      const int g = GadgetBreakVariableBase + i;
      // Read before the items are cleared, because the selector's text is the only copy of the
      // choice used to restore it.
      const Text kept = GetGadgetState(g) > 0 ? GetGadgetText(g) : Text();
      ClearGadgetItems(g);
      // The blank item takes index 0, the "no choice" state that RowChoice and ClearBreakOnRow
      // rely on.
      AddGadgetItem(g, -1, Text());
      int chosen = 0;
      for (size_t k = 0; k < items.size(); ++k) {
        AddGadgetItem(g, -1, items[k]);
        // The blank item shifts each index by one: with items A and B, a kept B is item 2. A kept
        // choice missing from the list is appended below as item 3.
        if (chosen == 0 && !kept.empty() && items[k] == kept) chosen = int(k) + 1;
      }
      // A choice whose variable does not exist (yet: a run has just started) stays shown
      // as the row's own last item, so that re-reading the table keeps the row.
      if (chosen == 0 && !kept.empty()) {
        AddGadgetItem(g, -1, kept);
        chosen = int(items.size()) + 1;
      }
      SetGadgetState(g, chosen);
    }
  }

  for (int i = 0; i < kBreakRows; ++i) {
    const Text value = BreakRowValueText(RowChoice(i));
    if (GetGadgetText(GadgetBreakValueBase + i) != value)
      SetGadgetText(GadgetBreakValueBase + i, value);
  }
}

// Shows one free row after the last row with a choice, within 3 to 8. If the fifth row is the last
// in use, 6 rows are shown and the panel becomes 6 * 26 + 74 = 230 high.
void LayoutBreakRows() {
  if (!GadgetExists(GadgetCommandPanel)) return;
  int last = 0;
  for (int i = 0; i < kBreakRows; ++i)
    if (GetGadgetState(GadgetBreakVariableBase + i) > 0) last = i + 1;
  const int rows = Clamped(last + 1, 3, kBreakRows);
  // Nothing is placed when the row count is unchanged, so a change of width has to call
  // LayoutCommandWindow directly.
  if (rows == BreakOnRowsShown) return;
  // Must be set before LayoutCommandWindow runs, which hides the rows from this number on.
  BreakOnRowsShown = rows;
  ResizeGadget(GadgetCommandPanel, UiKeep, UiKeep, UiKeep, rows * kRowHeight + 74);
  if (WindowExists(WindowCommand))
    ResizeWindow(WindowCommand, UiKeep, UiKeep, UiKeep, rows * kRowHeight + 86);
  LayoutCommandWindow();
}

// Column widths are thousandths of the space right of kLeftWidth. With all five at 200 and a table
// 572 wide, column 2 starts at 72 + 400 * 500 / 1000 = 272.
int BreakColumnX(int column, int width) {
  std::array<int, 5>& widths = Settings.Editor.BreakColumns;
  // A first width below 1 is taken as unset, and all five columns get equal shares that add up to
  // 1000.
  if (widths[0] < 1) widths.fill(200);
  // Column 5 uses the full 1000 rather than the sum of the widths, so the table's right edge
  // always falls exactly on width.
  int64_t sum = 1000;
  if (column < 5) {
    sum = 0;
    for (int c = 0; c < std::max(column, 0); ++c) sum += widths[size_t(c)];
  }
  return int(kLeftWidth + sum * int64_t(width - kLeftWidth) / 1000);
}

void DragBreakColumns(const WindowEvent& event) {
  const int width = GadgetWidth(GadgetBreakOnHeader);
  // Also keeps the division by width - kLeftWidth further down from dividing by zero.
  if (width <= kLeftWidth) return; // no room for columns to share
  const int x = event.X;
  int hit = -1;
  // Only the four inner borders can be dragged, each within 4 pixels of the mouse. If two are that
  // close, the one further right is taken.
  for (int border = 1; border <= 4; ++border)
    if (std::abs(x - BreakColumnX(border, width)) <= 4) hit = border;
  // The resize arrows while a border is dragged or under the mouse.
  const bool onBorder = event.Type != EventType::MouseLeave &&
                        (hit >= 1 || (BreakColumnDragging >= 1 && event.Type != EventType::LeftButtonUp));
  SetGadgetCursor(GadgetBreakOnHeader,
                  onBorder ? GadgetCursor::SizeLeftRight : GadgetCursor::Default);
  switch (event.Type) {
  case EventType::LeftButtonDown:
    // Stores -1 when the press missed every border, so the moves that follow change nothing.
    BreakColumnDragging = hit;
    // With the mouse captured the header goes on receiving moves and the button's release when the
    // pointer leaves it.
    if (hit >= 1) SetGadgetMouseCapture(GadgetBreakOnHeader, true);
    return;
  case EventType::LeftButtonUp:
    BreakColumnDragging = -1;
    SetGadgetMouseCapture(GadgetBreakOnHeader, false);
    return;
  case EventType::MouseMove: {
    const int e = BreakColumnDragging;
    if (e < 1 || e > 4) return;
    std::array<int, 5>& widths = Settings.Editor.BreakColumns;
    // Only the two columns beside the border change and their sum is kept, so the other borders
    // stay where they are. At width 572 with equal columns, dragging border 2 to x 322 gives (322
    // - 172) * 1000 / 500 = 300 for the left column and 400 - 300 = 100 for the right.
    const int pair = widths[size_t(e - 1)] + widths[size_t(e)];
    const int64_t wanted =
        int64_t(x - BreakColumnX(e - 1, width)) * 1000 / int64_t(width - kLeftWidth);
    // The inner max keeps the upper bound from dropping below 60, since std::clamp requires
    // ordered bounds. A pair too narrow for two columns of 60 is then rejected on the next line: a
    // pair of 100 would leave 40.
    const int left = int(std::clamp<int64_t>(wanted, 60, std::max(pair - 60, 60)));
    if (left == widths[size_t(e - 1)] || pair - left < 60) return;
    widths[size_t(e - 1)] = left;
    widths[size_t(e)] = pair - left;
    LayoutCommandWindow();
    return;
  }
  default: return;
  }
}

void DrawBreakOnTableHeader() {
  if (!GadgetExists(GadgetBreakOnHeader)) return;
  const int width = GadgetWidth(GadgetBreakOnHeader);
  if (width < 1) return;
  // Painted when the header is shown (a run without windows paints none).
  SetGadgetImageLater(GadgetBreakOnHeader, [width] {
    // The width was fixed when the image was requested, but BreakColumnX reads the column shares
    // when the painting happens.
    Image image = MakeImage(width, kHeaderHeight, 0xFFFFFF);
    FillRect(image, 0, 0, width, 20, 0xE4E4E4);
    const FontRecord& font = BuiltinFonts[1];
    const int charWidth = std::max(font.width, 1);
    const int y = (20 - font.height) / 2;
    DrawFontRecordText(image, 27, y, u"On", font, 1, 0x000000);
    for (int j = 0; j < 5; ++j) {
      Text title = kColumnTitles[j];
      // Leaves 4 pixels on each side of the title. In a column 100 wide with 8-pixel characters 92
      // remain, so "Current Value" is cut to "Current Val".
      const int room = BreakColumnX(j + 1, width) - BreakColumnX(j, width) - 8;
      while (!title.empty() && int(title.size()) * charWidth > room) title.pop_back();
      DrawFontRecordText(image, BreakColumnX(j, width) + 4, y, title, font, 1, 0x000000);
    }
    const uint32_t rule = 0xA0A0A0;
    FillRect(image, 0, 0, width, 1, rule);
    FillRect(image, 0, 20, width, 1, rule);
    for (int x : {0, 24, 48}) FillRect(image, x, 0, 1, kHeaderHeight, rule);
    // The last rule would fall at x = width, just outside the image, so it is moved in by one
    // pixel.
    for (int k = 0; k <= 5; ++k)
      FillRect(image, std::min(BreakColumnX(k, width), width - 1), 0, 1, kHeaderHeight, rule);
    return image;
  });
}

void DrawBreakOnLamps() {
  for (int i = 0; i < kBreakRows; ++i) {
    const int g = GadgetBreakLampBase + i;
    if (!GadgetExists(g)) continue;
    const int w = std::max(GadgetWidth(g), 1), h = std::max(GadgetHeight(g), 1);
    // Copied into the painter, so a lamp painted later shows the state at this call;
    // DrawBreakOnLamps must run again after BreakOnFiredRow changes.
    const bool fired = i == BreakOnFiredRow;
    // Painted when the lamp is first shown or read, as it is now.
    SetGadgetImageLater(g, [w, h, fired] {
      Image image = MakeImage(w, h, kButtonFace);
      if (fired) {
        const int cx = w / 2, cy = h / 2;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // Comparing squared distances avoids a square root. The disc has a radius of 6 pixels,
            // and the part beyond 5 is its rim: 5 pixels from the centre gives 25 and is still
            // inside, 6 gives 36 and is rim.
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= 36) SetImagePixel(image, x, y, d2 > 25 ? 0x282828 : 0xFF1E1E);
          }
      }
      return image;
    });
  }
}

// Places everything from the panel's current width, so the panel must be resized before this is
// called. It is safe to repeat, as each position is computed anew.
void LayoutCommandWindow() {
  if (!GadgetExists(GadgetCommandPanel)) return;
  const int w = GadgetWidth(GadgetCommandPanel);
  ResizeGadget(GadgetCommandLabel, 0, 6, 70, 18);
  ResizeGadget(GadgetCommandBox, 72, 2, w - 142, 24);
  ResizeGadget(GadgetCommandRun, w - 66, 2, 66, 24);
  if (GadgetExists(GadgetBreakOnHeader)) {
    ResizeGadget(GadgetBreakOnHeading, 2, 32, w - 4, 18);
    ResizeGadget(GadgetBreakOnHeader, 0, 50, w, kHeaderHeight);
    DrawBreakOnTableHeader();
  }
  // Listed in the order of kColumnTitles, so that each gadget stands under its own heading.
  static const int kColumnBases[5] = {GadgetBreakVariableBase, GadgetBreakValueBase,
                                      GadgetBreakConditionBase, GadgetBreakTargetBase,
                                      GadgetBreakIndexBase};
  static const int kColumnHeights[5] = {24, 23, 24, 23, 23};
  for (int r = 0; r < kBreakRows; ++r) {
    // The header ends at 50 + 21 = 71, so the first row starts just below it at 72 and the third
    // at 72 + 2 * 26 = 124.
    const int y = 72 + kRowHeight * r;
    // Hidden rows are placed as well, so they are already in position when they are shown. While
    // BreakOnRowsShown is 0 all rows are hidden.
    const bool hide = r >= BreakOnRowsShown;
    ResizeGadget(GadgetBreakLampBase + r, 3, y + 3, 18, 18);
    ResizeGadget(GadgetBreakEnableBase + r, 29, y + 3, 18, 18);
    ResizeGadget(GadgetBreakClearBase + r, 48, y + 1, 22, 22);
    HideGadget(GadgetBreakLampBase + r, hide);
    HideGadget(GadgetBreakEnableBase + r, hide);
    HideGadget(GadgetBreakClearBase + r, hide);
    for (int c = 0; c < 5; ++c) {
      const int x = BreakColumnX(c, w);
      ResizeGadget(kColumnBases[c] + r, x, y, BreakColumnX(c + 1, w) - x - 2, kColumnHeights[c]);
      HideGadget(kColumnBases[c] + r, hide);
    }
  }
  // Comes last because the lamps are painted at their gadgets' sizes, which were set in the loop
  // above.
  DrawBreakOnLamps();
}

// Changes the gadgets only, and leaves the row's tick as it was. BreakOnRows keeps the old
// condition until the caller runs ReadBreakOnTable.
void ClearBreakOnRow(int row) {
  if (row < 0 || row >= kBreakRows) return;
  SetGadgetState(GadgetBreakVariableBase + row, 0);
  SetGadgetState(GadgetBreakConditionBase + row, 0);
  SetGadgetText(GadgetBreakTargetBase + row, Text());
  SetGadgetText(GadgetBreakIndexBase + row, Text());
}

void BreakOnGadgetEvent(const WindowEvent& event) {
  const int g = event.Gadget;
  // Handled before the focus test because DragBreakColumns has its own choice of event types.
  if (g == GadgetBreakOnHeader) {
    DragBreakColumns(event);
    return;
  }
  if (event.Type == EventType::Focus || event.Type == EventType::LostFocus) return;
  if (g >= GadgetBreakIndexBase && g < GadgetBreakIndexBase + kBreakRows) {
    // Another element typed: its value shows at once.
    ReadBreakOnTable();
    const int row = g - GadgetBreakIndexBase;
    SetGadgetText(GadgetBreakValueBase + row, BreakRowValueText(RowChoice(row)));
    return;
  }
  if (g >= GadgetBreakClearBase && g < GadgetBreakClearBase + kBreakRows)
    ClearBreakOnRow(g - GadgetBreakClearBase);
  else if (!(g >= GadgetBreakVariableBase && g < GadgetBreakVariableBase + kBreakRows)) {
    // One range covers both the condition and the target gadgets, which holds only while the
    // target ids follow the condition ids with no other gadgets between them.
    const bool condition = g >= GadgetBreakConditionBase && g < GadgetBreakTargetBase + kBreakRows;
    const bool use = g >= GadgetBreakEnableBase && g < GadgetBreakEnableBase + kBreakRows;
    // These gadgets do not alter what a row watches, so the selectors, value cells and row count
    // can stay as they are.
    if (condition || use) ReadBreakOnTable();
    return;
  }
  // A variable chosen or a row cleared.
  FillBreakVariableSelectors();
  ReadBreakOnTable();
  // The choice may have changed which row is the last in use, so the table may have to grow or
  // shrink.
  LayoutBreakRows();
}

void ResetBreakOnRows() {
  if (!GadgetExists(GadgetBreakVariableBase)) return;
  for (int row = 0; row < 3; ++row) ClearBreakOnRow(row);
  FillBreakVariableSelectors();
  ReadBreakOnTable();
  LayoutBreakRows();
}

void ResetBreakOnTable() {
  BreakOnRows.fill(BreakOnRow{});
  // 0 is outside the 3 to 8 that LayoutBreakRows computes, so its next call cannot return early
  // and places the rows again.
  BreakOnRowsShown = 0;
  BreakColumnDragging = -1;
  BreakOnPinChoices.clear();
  // With an empty signature the next list that has any items counts as changed, and the selectors
  // are rebuilt.
  BreakSelectorSignature.clear();
}

} // namespace tav
