// One pass over the statement table that links block statements and registers the
// program's SUBs and FUNCTIONs.
#include "interpreter/block_linking.h"

#include <algorithm>
#include <vector>

#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "language/type_definitions.h"
#include "interpreter/statement_cache.h"

namespace tav {

namespace {

constexpr int kStackSize = 256;

struct BlockStack {
  int entries[kStackSize] = {};
  int last[kStackSize] = {}; // IF and SELECT: last statement of the chain
  int depth = 0;
  int Top() const { return depth > 0 ? entries[depth - 1] : 0; }
};

// Which block word a statement begins with.
enum class BlockWord {
  Other, Type, Do, For, While, Loop, Next, Wend, If, ElseIf, Else, EndIf,
  Select, Case, EndSelect, Sub, Function, EndSub, EndFunction, EndOther
};

bool RestIs(std::u16string_view restUpper, std::u16string_view word) { return restUpper == word; }

bool StartsWithWord(std::u16string_view restUpper, std::u16string_view word) {
  return restUpper.size() >= word.size() && restUpper.substr(0, word.size()) == word &&
         (restUpper.size() == word.size() || !IsNameChar(restUpper[word.size()]));
}

// The statement's first word and rest, as ParseIdentifier and RestOfStatement give them.
BlockWord Classify(const Text& statement, Text& rest) {
  SetStatementText(statement);
  Text keyword = ParseIdentifier();
  rest = RestOfStatement();
  Text restUpper = UpperText(rest);
  if (keyword == u"TYPE") return (!rest.empty() && rest[0] == u'(') ? BlockWord::Other : BlockWord::Type;
  if (keyword == u"DO") return BlockWord::Do;
  if (keyword == u"FOR") return BlockWord::For;
  if (keyword == u"WHILE") return BlockWord::While;
  if (keyword == u"LOOP") return BlockWord::Loop;
  if (keyword == u"NEXT") return BlockWord::Next;
  if (keyword == u"WEND") return BlockWord::Wend;
  if (keyword == u"IF") return BlockWord::If;
  if (keyword == u"ELSEIF") return BlockWord::ElseIf;
  if (keyword == u"ELSE") return StartsWithWord(restUpper, u"IF") ? BlockWord::ElseIf : BlockWord::Else;
  if (keyword == u"ENDIF") return BlockWord::EndIf;
  if (keyword == u"SELECT") return BlockWord::Select;
  if (keyword == u"CASE") return BlockWord::Case;
  if (keyword == u"ENDSELECT") return BlockWord::EndSelect;
  if (keyword == u"SUB") return BlockWord::Sub;
  if (keyword == u"FUNCTION") return BlockWord::Function;
  if (keyword == u"END") {
    if (RestIs(restUpper, u"IF")) return BlockWord::EndIf;
    if (RestIs(restUpper, u"SELECT")) return BlockWord::EndSelect;
    if (RestIs(restUpper, u"SUB")) return BlockWord::EndSub;
    if (RestIs(restUpper, u"FUNCTION")) return BlockWord::EndFunction;
    return BlockWord::EndOther;
  }
  return BlockWord::Other;
}

// The loop variable's name of a FOR (its rest) or one name of a NEXT, as ParseIdentifier
// gives it but without a type suffix (FOR I% ... NEXT I); empty when there is none.
Text LoopVariableName(std::u16string_view text) {
  SetStatementText(text);
  Text name = ParseIdentifier();
  ClearError();
  if (!name.empty() && (name.back() == u'%' || name.back() == u'!' || name.back() == u'$'))
    name.pop_back();
  return name;
}

// A FOR that a NEXT has closed already, in the routine it stands in (0: the main program).
struct ClosedFor {
  int line = 0;
  int routine = 0;
  Text name;
};

// The last FOR closed in routine whose variable is name (any name when it is empty), or 0.
int ClosedForOf(const std::vector<ClosedFor>& closed, int routine, const Text& name) {
  for (auto it = closed.rbegin(); it != closed.rend(); ++it)
    if (it->routine == routine && (name.empty() || it->name == name)) return it->line;
  return 0;
}

// Every NEXT of the program with each FOR it closes, in the order of the text (a NEXT
// naming several loops gives one entry for each).
struct LoopClosing {
  int next = 0;
  int head = 0;
};
std::vector<LoopClosing> LoopClosings;

// Links the chain of an IF or SELECT from its head to its end statement.
void SetBlockEndAlongChain(int head, int end) {
  int i = head;
  int guard = ProgramLineCount + 1;
  while (i > 0 && i != end && guard-- > 0) {
    ProgramLines[size_t(i)].blockEnd = end;
    i = ProgramLines[size_t(i)].link;
  }
}

} // namespace

int FindEndTypeLine(int typeLine) {
  for (int i = typeLine + 1; i <= ProgramLineCount; ++i) {
    Text t(TrimSpaces(ProgramLines[size_t(i)].text));
    Text u;
    for (char16_t c : t) {
      if (c == u' ' && !u.empty() && u.back() == u' ') continue;
      u += UpperAscii(c);
    }
    if (u == u"END TYPE") return i;
  }
  return 0;
}

int BuildBlockLinks() {
  RoutineLines.Clear();
  FunctionNames.Clear();
  StructTypes.Clear();
  NameKindCache.Clear();
  DropStatementCaches();
  static BlockStack doStack, forStack, whileStack, ifStack, selectStack;
  static Text forNames[kStackSize];
  // One FOR may end in two NEXTs on different paths (NEXT X after a GOTO): a NEXT that
  // names a FOR closed before it, or finds no open FOR but a closed one, is taken here and
  // finds its loop at run time among the open ones.
  static std::vector<ClosedFor> closedFors;
  closedFors.clear();
  LoopClosings.clear();
  // The second NEXT's paths: +1 where one begins (after the first NEXT), -1 where it ends.
  static std::vector<int> pathEdges;
  pathEdges.assign(size_t(ProgramLineCount) + 2, 0);
  doStack.depth = forStack.depth = whileStack.depth = ifStack.depth = selectStack.depth = 0;
  int routineLine = 0;
  bool routineIsFunction = false;
  Text rest;

  auto fail = [](int i, std::u16string_view message) {
    ReportLineError(i, Text(message));
    return 0;
  };

  for (int i = 1; i <= ProgramLineCount; ++i) {
    ProgramLine& line = ProgramLines[size_t(i)];
    line.link = 0;
    line.blockEnd = 0;
    line.enclosingDo = doStack.Top();
    line.enclosingFor = forStack.Top();
    line.forOfRunTime = false;
    line.enclosingSelect = selectStack.Top();
    ClearError();
    BlockWord word = Classify(line.text, rest);

    if (doStack.depth >= 255 || forStack.depth >= 255 || whileStack.depth >= 255 ||
        ifStack.depth >= 255 || selectStack.depth >= 255)
      return fail(i, u"Blocks nested too deeply");

    switch (word) {
    case BlockWord::Type: {
      int end = FindEndTypeLine(i);
      if (end == 0) return fail(i, u"TYPE without END TYPE");
      line.link = end;
      if (!DefineType(i, end)) return 0;
      break;
    }
    case BlockWord::Do: doStack.entries[doStack.depth++] = i; break;
    case BlockWord::For:
      forNames[forStack.depth] = LoopVariableName(rest);
      forStack.entries[forStack.depth++] = i;
      break;
    case BlockWord::While: whileStack.entries[whileStack.depth++] = i; break;
    case BlockWord::Next: {
      // NEXT j, i closes the FOR of j and then the FOR of i, as NEXT j : NEXT i would.
      static std::vector<Text> names;
      SplitArguments(rest, names);
      const size_t count = std::max<size_t>(names.size(), 1);
      for (size_t k = 0; k < count; ++k) {
        const Text name = k < names.size() ? LoopVariableName(names[k]) : Text();
        const bool top = forStack.depth > 0 &&
                         (name.empty() || forNames[forStack.depth - 1] == name);
        const int closed = top ? 0 : ClosedForOf(closedFors, routineLine, name);
        if (closed != 0) {
          if (k == 0) line.link = closed;
          LoopClosings.push_back({i, closed});
          const int first = ProgramLines[size_t(closed)].link;
          if (first > 0 && first < i - 1) {
            ++pathEdges[size_t(first) + 1];
            --pathEdges[size_t(i)];
          }
          continue;
        }
        if (forStack.depth == 0) return fail(i, u"NEXT without FOR");
        const int head = forStack.entries[--forStack.depth];
        if (k == 0) line.link = head;
        ProgramLines[size_t(head)].link = i;
        LoopClosings.push_back({i, head});
        closedFors.push_back({head, routineLine, forNames[forStack.depth]});
      }
      break;
    }
    case BlockWord::Loop:
    case BlockWord::Wend: {
      BlockStack& s = word == BlockWord::Loop ? doStack : whileStack;
      if (s.depth == 0) return fail(i, word == BlockWord::Loop ? u"LOOP without DO" : u"WEND without WHILE");
      int head = s.entries[--s.depth];
      line.link = head;
      ProgramLines[size_t(head)].link = i;
      break;
    }
    case BlockWord::If: {
      int p = FindWordOutsideQuotes(rest, u"THEN");
      if (p > 0 && TrimSpaces(std::u16string_view(rest).substr(size_t(p - 1) + 4)).empty()) {
        ifStack.entries[ifStack.depth] = i;
        ifStack.last[ifStack.depth] = i;
        ++ifStack.depth;
      }
      break;
    }
    case BlockWord::ElseIf:
    case BlockWord::Else: {
      if (ifStack.depth == 0) return fail(i, word == BlockWord::Else ? u"ELSE without IF" : u"ELSEIF without IF");
      int& last = ifStack.last[ifStack.depth - 1];
      ProgramLines[size_t(last)].link = i;
      last = i;
      break;
    }
    case BlockWord::EndIf: {
      if (ifStack.depth == 0) return fail(i, u"END IF without IF");
      --ifStack.depth;
      ProgramLines[size_t(ifStack.last[ifStack.depth])].link = i;
      SetBlockEndAlongChain(ifStack.entries[ifStack.depth], i);
      break;
    }
    case BlockWord::Select:
      selectStack.entries[selectStack.depth] = i;
      selectStack.last[selectStack.depth] = i;
      ++selectStack.depth;
      break;
    case BlockWord::Case: {
      if (selectStack.depth == 0) return fail(i, u"CASE without SELECT CASE");
      int& last = selectStack.last[selectStack.depth - 1];
      ProgramLines[size_t(last)].link = i;
      last = i;
      break;
    }
    case BlockWord::EndSelect: {
      if (selectStack.depth == 0) return fail(i, u"END SELECT without SELECT CASE");
      --selectStack.depth;
      ProgramLines[size_t(selectStack.last[selectStack.depth])].link = i;
      SetBlockEndAlongChain(selectStack.entries[selectStack.depth], i);
      break;
    }
    case BlockWord::Sub:
    case BlockWord::Function: {
      const bool isFunction = word == BlockWord::Function;
      const Text kind = isFunction ? u"FUNCTION" : u"SUB";
      if (routineLine != 0) return fail(i, kind + u" inside another SUB or FUNCTION");
      SetStatementText(rest);
      Text name = ParseIdentifier();
      if (name.empty()) return fail(i, kind + u" name expected");
      if (RoutineLines.Contains(name)) return fail(i, name + u" is defined twice");
      RoutineLines.Insert(name) = i;
      if (isFunction) FunctionNames.Insert(name) = true;
      routineLine = i;
      routineIsFunction = isFunction;
      break;
    }
    case BlockWord::EndSub:
    case BlockWord::EndFunction: {
      const bool isFunction = word == BlockWord::EndFunction;
      const Text kind = isFunction ? u"FUNCTION" : u"SUB";
      if (routineLine == 0 || routineIsFunction != isFunction)
        return fail(i, u"END " + kind + u" without " + kind);
      ProgramLines[size_t(routineLine)].link = i;
      line.link = routineLine;
      routineLine = 0;
      break;
    }
    default: break;
    }
  }

  if (doStack.depth) return fail(doStack.Top(), u"DO without LOOP");
  if (forStack.depth) return fail(forStack.Top(), u"FOR without NEXT");
  if (whileStack.depth) return fail(whileStack.Top(), u"WHILE without WEND");
  if (ifStack.depth) return fail(ifStack.Top(), u"IF without END IF");
  if (selectStack.depth) return fail(selectStack.Top(), u"SELECT CASE without END SELECT");
  if (routineLine)
    return fail(routineLine, routineIsFunction ? u"FUNCTION without END FUNCTION" : u"SUB without END SUB");
  for (int i = 1, paths = 0; i <= ProgramLineCount; ++i) {
    paths += pathEdges[size_t(i)];
    ProgramLines[size_t(i)].forOfRunTime = paths > 0;
  }
  ClearError();
  return 1;
}

int NextOfLoopAfter(int head, int after) {
  for (const LoopClosing& c : LoopClosings)
    if (c.next > after && c.head == head) return c.next;
  return 0;
}

void GotoLabel(std::u16string_view target) {
  // The labels stay put until blocks are linked again, which drops this memory too.
  StatementSite* site = StatementSiteAt(StatementOffsetOfView(target), SiteKind::Label);
  if (site && site->data > 0) {
    NextLine = site->data;
    return;
  }
  Text key = UpperText(TrimSpaces(target));
  if (key.empty()) {
    RaiseError(u"Label or line number expected");
    return;
  }
  const int* index = LabelMap.Find(key);
  if (!index) {
    RaiseError(u"Label not found: " + Text(target));
    return;
  }
  NextLine = *index;
  if (site) site->data = *index;
}

int LineIndexForSourceLine(int sourceLine, int statementOffset) {
  if (sourceLine > 0) {
    for (int i = 1; i <= ProgramLineCount; ++i) {
      const ProgramLine& line = ProgramLines[size_t(i)];
      if (line.sourceLine < sourceLine) continue;
      if (line.sourceLine == sourceLine) {
        int j = i + statementOffset;
        if (statementOffset > 0 && j <= ProgramLineCount &&
            ProgramLines[size_t(j)].sourceLine == sourceLine)
          return j;
      }
      return i;
    }
  }
  return ProgramLineCount + 1;
}

} // namespace tav
