/*
 * Evaluates a debugger expression with the program's own evaluator by borrowing its global parse
 * and error state: copy the globals, make the expression the statement text, evaluate, then put
 * the copies back. EvaluateQuietly does not call the two name tests itself, so its caller has to
 * apply them first.
 */
#include "editor/debug_eval.h"

#include <string>

#include "core/parse_state.h"
#include "editor/declarations.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"

namespace tav {

// Matching is exact, so the caller must pass capitals with the suffix: "INKEY$" is refused,
// "inkey$" is not.
bool IsRefusedDebugName(std::u16string_view upperName) {
  static const char16_t* const kRefused[] = {u"INKEY$", u"RND",  u"INPUT$", u"EVAL",
                                             u"CALL",   u"LINPUT", u"SPI",  u"SPI2",
                                             u"PIO",    u"PULSIN", u"DISTANCE"};
  for (const char16_t* name : kRefused)
    if (upperName == name) return true;
  return false;
}

bool IsProgramRoutineName(std::u16string_view upperName) {
  if (RoutineLines.Contains(upperName)) return true;
  return Declarations.DeclaredSubs.count(TextToUtf8(Text(upperName))) != 0;
}

bool EvaluateQuietly(std::u16string_view expression, bool requireEnd, Value& result, Text& error) {
  SavedParseState parse;
  SaveParseState(parse);
  const int errorPending = ErrorPending;
  const Text errorMessage = ErrorMessage;
  const int64_t errorLine = ErrorLineIndex;
  const int64_t index1 = LastElementIndex1, index2 = LastElementIndex2;
  const int64_t indexCount = LastElementIndexCount;
  // An element read here must not become an array's last used element for Break On.
  const bool keepKeys = ElementCacheBypass != 0;
  NameMap<Text> elementKeys;
  if (keepKeys) elementKeys = LastElementKeys;

  ClearError();
  SetStatementText(expression);
  EvaluateExpression(result);
  bool whole = true;
  if (!ErrorPending) {
    if (requireEnd)
      ExpectEndOfStatement();
    else
      whole = AtEndOfStatement() != 0;
  }
  const bool worked = !ErrorPending && whole;
  // The message must be copied out here, because the restore below overwrites ErrorMessage with
  // the program's own.
  error = ErrorPending ? ErrorMessage : Text();

  RestoreParseState(parse);
  ErrorPending = errorPending;
  ErrorMessage = errorMessage;
  ErrorLineIndex = errorLine;
  LastElementIndex1 = index1;
  LastElementIndex2 = index2;
  LastElementIndexCount = indexCount;
  if (keepKeys) LastElementKeys = std::move(elementKeys);
  return worked;
}

} // namespace tav
