#include "editor/variables_view.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/ids.h"
#include "core/text.h"
#include "core/rounding.h"
#include "editor/break_on.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int L = GadgetVariablesList;
constexpr int kColumns = 6; // Name, Type, Value, Pin, Use, Scope
constexpr int64_t kElementPage = 200; // element rows an open array shows at a time

// The array whose elements the view lists (its key NAME() and scope), from which of its
// elements (a flat index, first index fastest). Only this page of one array is listed,
// so a refresh costs the rows shown, whatever the size of the program's arrays.
struct OpenArray {
  Text Key;
  Text Scope;
  int64_t First = 0;
};
OpenArray Opened;

// The rows that move an open array's page: their names start with these marks.
constexpr char16_t kEarlierMark = u'\u25B2';
constexpr char16_t kLaterMark = u'\u25BC';


bool EndsWith(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

Text Bounds(const Variable& v) {
  return v.ndims >= 2 ? u"(" + DecimalText(v.ub1) + u", " + DecimalText(v.ub2) + u")" : u"(" + DecimalText(v.ub1) + u")";
}

Text PinUse(int gp) {
  const PinRecord& pin = PinTable[gp];
  switch (pin.PinMode) {
  case kPinDigitalOut: return u"Output";
  case kPinDigitalIn: return pin.PinIntType != 0 ? u"Interrupt" : u"Input";
  case kPinAnalogIn: return u"Analog in";
  case kPinPwm: return pin.PinIsServo ? u"Servo" : u"PWM";
  case kPinOwned: return pin.PinOwner;
  case kPinCounting: return u"Counting (" + CountingModeName(gp) + u")";
  default: return u"Off";
  }
}

// One row: its six cells joined with LF, the list item's text and the sort key.
Text MakeRow(const Text& key, const Variable& v, const Text& scope) {
  Text c[kColumns];
  if (EndsWith(key, u"{}")) {
    c[0] = key.substr(0, key.size() - 2);
    c[1] = u"STRUCT";
    c[2] = u"AS " + v.text + (v.ndims > 0 ? u" " + Bounds(v) : Text());
  } else {
    c[0] = key;
    c[1] = Text(v.isConstant ? u"CONST " : u"") +
           (v.isString ? u"STRING" : v.isInteger ? u"INTEGER" : u"FLOAT");
    c[2] = v.ndims > 0   ? u"array " + Bounds(v)
           : v.isString ? u"\"" + v.text + u"\""
           : v.isInteger ? FormatInteger(v.integer)
                        : FormatNumber(v.number);
  }
  if (const int* gp = PinNameMap.Find(key); gp && *gp >= 0 && *gp < kPinCount) {
    const int physical = PhysicalPinOf(*gp);
    c[3] = u"GP" + DecimalText(*gp) + (physical >= 1 ? u" (pin " + DecimalText(physical) + u")" : Text());
    c[4] = PinUse(*gp);
  }
  c[5] = scope;
  Text joined;
  for (int i = 0; i < kColumns; ++i) {
    if (i) joined += u'\n';
    joined += c[i];
  }
  return joined;
}

// The rows of the open array's page: each element of it, then a row for the elements
// before and after the page when there are any.
void AddElementRows(const Text& key, Variable& v, const Text& scope, std::vector<Text>& out) {
  const std::u16string_view name(key.data(), key.size() - 2);
  const int64_t count = ArrayElementCount(v.ndims, v.ub1, v.ub2);
  Opened.First = std::clamp<int64_t>(Opened.First, 0, std::max<int64_t>(count - 1, 0)) /
                 kElementPage * kElementPage;
  const int64_t first = Opened.First, end = std::min(count, first + kElementPage);
  const auto span = [&](int64_t from, int64_t to) {
    return ArrayElementKey(name, v.ndims, v.ub1, from) + u" to " +
           ArrayElementKey(name, v.ndims, v.ub1, to - 1);
  };
  const auto navigation = [&](char16_t mark, int64_t from, int64_t to, const char16_t* what) {
    return Text(1, mark) + u" " + span(from, to) + u"\n\n" + what + u"\n\n\n" + scope;
  };
  if (first > 0)
    out.push_back(navigation(kEarlierMark, std::max<int64_t>(first - kElementPage, 0), first,
                             u"earlier elements"));
  Variable element;
  element.isString = v.isString;
  element.isInteger = v.isInteger;
  for (int64_t n = first; n < end; ++n) {
    if (v.elements) {
      const VarRef ref = ArrayElementFlat(v, n, false);
      element.number = ref ? ref.Number() : 0;
      element.integer = ref && v.isInteger ? ref.Integer() : 0;
      element.text.assign(ref ? ref.Str() : std::u16string_view());
    }
    out.push_back(MakeRow(ArrayElementKey(name, v.ndims, v.ub1, n), element, scope));
  }
  if (end < count)
    out.push_back(navigation(kLaterMark, end, std::min(count, end + kElementPage),
                             u"later elements"));
}

// Cell column of a row's joined text.
Text Cell(const Text& row, int column) {
  size_t start = 0;
  for (int i = 0; i < column; ++i) start = row.find(u'\n', start) + 1;
  const size_t end = row.find(u'\n', start);
  return row.substr(start, end == Text::npos ? Text::npos : end - start);
}

int CompareIgnoringCase(const Text& a, const Text& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A number typed by the user: the whole text must be one (locale-free).
bool ReadTypedNumber(const Text& text, double& value) {
  std::string ascii;
  for (char16_t c : TrimSpaces(text)) {
    if (c > 127) return false;
    ascii += char(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && first != last;
}

} // namespace

Text JoinWithCR(const std::vector<Text>& texts) {
  Text joined;
  for (const Text& text : texts) {
    joined += text;
    joined += u'\r';
  }
  return joined;
}

void RefreshVariablesWindow() {
  FillBreakVariableSelectors();
  if (!Settings.Layout.VariablesPanelShown || !GadgetExists(L)) return;

  // One row per variable, array and structure; the open array's page of elements follows
  // its row.
  std::vector<Text> rows, elements;
  Text openRow;
  const int64_t depth = std::clamp<int64_t>(CallDepth, 0, kMaxCallDepth);
  for (int64_t level = 0; level <= depth; ++level) {
    const Text scope = level == 0 ? Text(u"global") : Scopes[level].routineName;
    Scopes[level].variables.ForEach([&](const Text& key, Variable& v) {
      rows.push_back(MakeRow(key, v, scope));
      if (v.ndims > 0 && key == Opened.Key && scope == Opened.Scope && openRow.empty()) {
        openRow = rows.back();
        AddElementRows(key, v, scope, elements);
      }
    });
  }
  std::sort(rows.begin(), rows.end(),
            [](const Text& a, const Text& b) { return CompareIgnoringCase(a, b) < 0; });
  if (!openRow.empty()) {
    const auto at = std::find(rows.begin(), rows.end(), openRow);
    rows.insert(at + 1, elements.begin(), elements.end());
  }

  Text signature = JoinWithCR(rows);
  if (signature == VariablesListSignature) return;
  VariablesListSignature = std::move(signature);

  std::vector<Text> keys;
  keys.reserve(rows.size());
  for (const Text& row : rows) keys.push_back(Cell(row, 0) + u"|" + Cell(row, 5));
  Text keyText = JoinWithCR(keys);
  if (keyText == VariablesListKeys && CountGadgetItems(L) == int(rows.size())) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 1; c < kColumns; ++c) {
        const Text cell = Cell(rows[r], c);
        if (GetGadgetItemText(L, int(r), c) != cell) SetGadgetItemText(L, int(r), cell, c);
      }
    return;
  }
  VariablesListKeys = std::move(keyText);
  const int selected = GetGadgetState(L);
  const int top = GetListTopItem(L);
  ClearGadgetItems(L);
  for (const Text& row : rows) AddGadgetItem(L, -1, row);
  const int count = int(rows.size());
  if (selected >= 0 && selected < count) SetGadgetState(L, selected);
  // The same rows stay in view: scrolled to the end first, the old top row comes back up.
  if (top >= 1 && count > 0) {
    EnsureListItemVisible(L, count - 1);
    EnsureListItemVisible(L, std::min(top, count - 1));
  }
}

void EditVariableValue() {
  if (!GadgetExists(L)) return;
  const int selected = GetGadgetState(L);
  if (selected < 0 || selected >= CountGadgetItems(L)) return;
  const Text name = GetGadgetItemText(L, selected, 0);
  const Text scope = GetGadgetItemText(L, selected, 5);
  if (!name.empty() && (name[0] == kEarlierMark || name[0] == kLaterMark)) {
    Opened.First += name[0] == kLaterMark ? kElementPage : -kElementPage;
    RefreshVariablesWindow();
    return;
  }
  int64_t level = -1;
  if (scope == u"global") {
    level = 0;
  } else {
    for (int64_t l = std::min<int64_t>(CallDepth, kMaxCallDepth); l >= 1 && level < 0; --l)
      if (Scopes[l].routineName == scope) level = l;
  }
  if (level < 0) return; // that call has returned
  VariableMap& variables = Scopes[level].variables;
  const VarRef v = FindRefAt(level, name, false);
  const bool structure = !v && variables.Find(name + u"{}");
  if (!v && !structure) return;
  if (v && !v.IsElement() && v.variable->ndims > 0) {
    // An array opens to list its elements, or closes.
    const bool open = !(Opened.Key == name && Opened.Scope == scope);
    Opened = open ? OpenArray{name, scope, 0} : OpenArray{};
    RefreshVariablesWindow();
    return;
  }
  if (structure || v.IsConstant()) {
    SetStatusText(name +
                  u" can't be changed here (a constant, an array or a structure: change its "
                  u"elements)");
    return;
  }
  const Text old = v.IsString() ? Text(v.Str()) : FormatNumber(v.Number());
  Text answer = old;
  // A cancelled requester changes nothing, whatever the variable's type.
  if (!InputRequester(u"Tavrino - Change Value", u"New value for " + name + u":", answer)) return;
  if (answer == old || (answer.empty() && !v.IsString())) return;
  if (v.IsString()) {
    v.SetStr(answer);
  } else {
    double x = 0;
    if (!ReadTypedNumber(answer, x)) {
      SetStatusText(name + u" not changed: " + answer + u" is not a number");
      return;
    }
    v.SetNumber(v.IsInteger() ? double(RoundToInt64(x)) : x);
  }
  SetStatusText(name + u" changed to " + answer);
  VariablesListSignature.clear();
  RefreshVariablesWindow();
}

} // namespace tav
