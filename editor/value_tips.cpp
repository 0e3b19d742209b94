#include "editor/value_tips.h"

#include "core/run_state.h"
#include "core/value.h"
#include "editor/board_words.h"
#include "editor/debug_eval.h"
#include "editor/line_styler.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"

namespace tav {
namespace {

constexpr size_t kTipMaxCharacters = 200;

bool IsSuffixByte(char c) { return c == '$' || c == '%' || c == '!'; }

// Any name of the expression that would run program code or read input refuses the tip.
bool HasRefusedWord(const Text& upper) {
  Text words = upper;
  for (char16_t& c : words)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' ||
          c == u'$' || c == u'%' || c == u'!'))
      c = u' ';
  size_t i = 0;
  while (i < words.size()) {
    if (words[i] == u' ') {
      ++i;
      continue;
    }
    const size_t end = std::min(words.find(u' ', i), words.size());
    const std::u16string_view word(&words[i], end - i);
    if (IsProgramRoutineName(word) || IsRefusedDebugName(word)) return true;
    i = end;
  }
  return false;
}

// A statement keyword, or a word that only appears inside statements (THEN, STEP, AND),
// is no expression, although the evaluator would read it as a variable holding 0. A
// built-in function's name (TIMER, PI, LEN) is one, and so is a name the program has
// made a variable, or before a bracket an array, of.
bool IsKeywordWithoutValue(const Text& upperWord, bool bracket) {
  constexpr uint8_t kFunctionRoles = WordBuiltin | WordEditorFunction | WordBoardFunction;
  const uint8_t roles = WordRoles(std::u16string_view(upperWord));
  if (roles == 0 || (roles & kFunctionRoles)) return false;
  return !FindVariable(upperWord) && !(bracket && FindVariable(upperWord + u"()"));
}

} // namespace

Text HoverValueText(const std::string& line, int column, int& start) {
  const int length = int(line.size());
  if (column < 0 || column > length) return Text();
  int s = column, e = column;
  while (s > 0 && IsNameByte(static_cast<unsigned char>(line[size_t(s - 1)]))) --s;
  while (e < length && IsNameByte(static_cast<unsigned char>(line[size_t(e)]))) ++e;
  if (s == e || (line[size_t(s)] >= '0' && line[size_t(s)] <= '9')) return Text();
  if (e < length && IsSuffixByte(line[size_t(e)])) ++e;
  std::string expression = line.substr(size_t(s), size_t(e - s));
  const Text word = UpperText(Utf8ToText(expression));
  const bool bracket = e < length && line[size_t(e)] == '(';
  if (HasRefusedWord(word) || IsKeywordWithoutValue(word, bracket)) return Text();
  if (bracket) {
    int depth = 0;
    int i = e;
    for (; i < length; ++i) {
      const char c = line[size_t(i)];
      if (c == '\r' || c == '\n') break;
      expression += c;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
    }
    if (depth != 0 || i >= length) return Text(); // the brackets do not close on this line
    const Text upper = UpperText(Utf8ToText(expression));
    if (upper.find(u"INKEY$") != Text::npos || upper.find(u"RND") != Text::npos ||
        HasRefusedWord(upper))
      return Text();
  }
  const Text text = Utf8ToText(expression);
  Value value;
  Text error;
  if (!EvaluateQuietly(text, false, value, error)) return Text();
  Text tip = text + u" = " +
             (value.IsString() ? u"\"" + value.text + u"\"" : FormatNumberValue(value));
  if (tip.size() > kTipMaxCharacters) tip = tip.substr(0, kTipMaxCharacters) + u" ...";
  start = s;
  return tip;
}

void ShowEditorCallTip(int gadget, int position, const Text& text) {
  SciCallTipShow(gadget, position, TextToUtf8(text));
}

void ShowHoverValue(int gadget, int position) {
  if (RunState == kStopped || !Paused || position < 0 || !GadgetExists(gadget)) return;
  const int line = SciLineFromPosition(gadget, position);
  const int lineStart = SciPositionFromLine(gadget, line);
  const std::string text =
      SciGetTextRange(gadget, lineStart, SciGetLineEndPosition(gadget, line));
  int start = 0;
  const Text tip = HoverValueText(text, position - lineStart, start);
  if (!tip.empty()) ShowEditorCallTip(gadget, lineStart + start, tip);
}

} // namespace tav
