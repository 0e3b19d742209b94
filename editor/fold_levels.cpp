/*
 * Computes editor fold levels from BASIC program text by keeping a running block depth over its
 * lines. Each line is upper-cased, split into statements at colons outside strings, and passed
 * statement by statement to ApplyStatement. That function changes the depth and records the lowest
 * depth touched, and the line's level follows from the depth at its start, at its end and at its
 * lowest point.
 */
#include "editor/fold_levels.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "interpreter/program_table.h"

namespace tav {
namespace {

// First blank-separated word of text (text already trimmed), and the trimmed rest.
std::string_view FirstWord(std::string_view text, std::string_view& rest) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = TrimSpaces(text.substr(blank + 1));
  return text.substr(0, blank);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Applies one statement (trimmed, upper case) to the depth; returns false for REM, which
// ends the line.
bool ApplyStatement(std::string_view statement, int& depth, int& lowest) {
  std::string_view rest;
  std::string_view w1 = FirstWord(statement, rest);
  std::string_view unused;
  std::string_view w2 = rest.empty() ? std::string_view() : FirstWord(rest, unused);
  if (w1 == "REM") return false;
  if (w1 == "SUB" || w1 == "FUNCTION" || w1 == "CSUB" || w1 == "DO" || w1 == "FOR" ||
      w1 == "WHILE") {
    ++depth;
  } else if (w1 == "TYPE" && !w2.empty() &&
             std::count(statement.begin(), statement.end(), ' ') == 1) {
    // The single blank tells a definition from an assignment: TYPE POINT opens a block, TYPE = 3
    // has two blanks and doesn't.
    ++depth;
  } else if (w1 == "SELECT" && w2 == "CASE") {
    ++depth;
  } else if (w1 == "IF" && EndsWith(statement, " THEN")) {
    // An IF with a statement after THEN is complete on its line and opens nothing.
    ++depth;
  } else if ((w1 == "ELSE" || w1 == "ELSEIF" || w1 == "CASE") && depth >= 1) {
    // The depth stays, but lowest dips by one, which later marks the line as standing between two
    // parts.
    lowest = std::min(lowest, depth - 1);
  } else if ((w1 == "LOOP" || w1 == "WEND" || w1 == "ENDIF") && depth >= 1) {
    --depth;
  } else if (w1 == "NEXT") {
    int commas = int(std::count(statement.begin(), statement.end(), ','));
    depth = std::max(0, depth - 1 - commas);
  } else if (w1 == "END" && depth >= 1 &&
             (w2 == "SUB" || w2 == "FUNCTION" || w2 == "CSUB" || w2 == "IF" || w2 == "SELECT" ||
              w2 == "TYPE")) {
    --depth;
  }
  lowest = std::min(lowest, depth);
  return true;
}

} // namespace

void ComputeFoldLevelsOfText(std::string_view text, int lineCount, std::vector<int>& levels) {
  levels.assign(size_t(std::max(lineCount, 0)), FoldLevelBase);
  int depth = 0;
  size_t pos = 0;
  std::string line;
  std::string statement;
  bool inBlockComment = false;
  for (int n = 0; n < lineCount; ++n) {
    line.clear();
    if (pos < text.size()) {
      size_t lf = text.find('\n', pos);
      if (lf == std::string_view::npos) lf = text.size();
      line.assign(text.substr(pos, lf - pos));
      pos = lf + 1;
    }
    for (char& ch : line) {
      if (ch == '\t') ch = ' ';
      else ch = UpperAscii(ch);
    }
    const int startDepth = depth;
    // inBlockComment carries over from line to line, so lines must be visited in order.
    if (BlockCommentLine(std::string_view(line), inBlockComment)) {
      levels[size_t(n)] = FoldLevelBase + depth; // a /* */ comment opens no block
      continue;
    }
    int lowest = depth;
    bool inString = false;
    bool goOn = true;
    size_t begin = 0;
    // The extra turn at line.size() closes the last statement, which has no colon behind it.
    for (size_t i = 0; i <= line.size() && goOn; ++i) {
      const char c = i < line.size() ? line[i] : '\0';
      if (c == '"') {
        inString = !inString;
        continue;
      }
      const bool end = i == line.size() || (!inString && (c == ':' || c == '\''));
      if (!end) continue;
      statement.assign(TrimSpaces(std::string_view(line).substr(begin, i - begin)));
      goOn = ApplyStatement(statement, depth, lowest);
      begin = i + 1;
      if (c == '\'') break;
    }
    int level;
    // SUB A at depth 0 gets 0x2400, an ELSE at depth 1 also 0x2400, and the ENDIF after it plain
    // 0x401. A FOR and its NEXT on one line leave no header.
    if (depth > startDepth) {
      level = (FoldLevelBase + startDepth) | FoldLevelHeaderFlag;
    } else if (depth == startDepth && lowest < startDepth) {
      level = (FoldLevelBase + lowest) | FoldLevelHeaderFlag;
    } else {
      level = FoldLevelBase + startDepth;
    }
    levels[size_t(n)] = level;
  }
}

} // namespace tav
