/*
 * Checks one BASIC statement at a time without running it and reports what it finds through
 * AddCheckProblem. Tables and sets built beforehand tell which words are commands, functions or
 * reserved, and CheckNames holds what the program declares. CheckStatementText balances quotes and
 * brackets, classifies the first word, then walks the remaining words and tests each against these
 * sets. Many sub-commands are bare words that look like variables, so the vocabularies exist
 * mainly to keep them from being reported as undeclared.
 */
#include "editor/line_checks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/parse_state.h"
#include "core/board_commands.h"
#include "editor/board_words.h"
#include "editor/checker.h"

namespace tav {

namespace {

// The vocabularies of sub-command words, each with a "|" at both ends.
const char* const ReservedNameExtras = "|MODE|GAMEPAD|STEPPER|ASTRO|STAR|LOCATION|CMM2|WEB|";
// Exempt from the reserved-word message, because a line such as TIMER = 0 is a valid assignment.
const char* const AssignableNames = "|TIMER|DATE$|TIME$|FLAGS|";
// These may stand directly behind WEB. The longer list after it holds the words passed over
// anywhere in a WEB statement.
const char* const WebStatementWords =
    "|CONNECT|NTP|SCAN|MQTT|TCP|TRANSMIT|UDP|OPEN|CLOSE|SMTP|REQUEST|";
const char* const WebWords =
    "|CONNECT|NTP|SCAN|MQTT|PUBLISH|SUBSCRIBE|UNSUBSCRIBE|CLOSE|OPEN|TCP|CLIENT|STREAM|REQUEST|"
    "INTERRUPT|READ|SEND|TRANSMIT|PAGE|FILE|CODE|UDP|SMTP|";
const char* const LoadSaveBlitWords =
    "|BMP|JPG|PNG|IMAGE|READ|WRITE|CLOSE|DATA|CONTEXT|PERSISTENT|CLEAR|KEEP|LOAD|LOADBMP|";
const char* const PlayWords =
    "|TONE|SOUND|STOP|PAUSE|RESUME|VOLUME|WAV|FLAC|MP3|MIDIFILE|MODFILE|LOAD|SAMPLE|RELEASE|"
    "MODSAMPLE|NEXT|PREVIOUS|TTS|PHONETIC|MIDI|CMD|TEST|NOTE|ON|OFF|HALT|CONTINUE|STREAM|L|R|B|M|"
    "S|Q|T|W|P|N|U|O|";
const char* const FlashWords = "|LIST|SAVE|OVERWRITE|LOAD|RUN|CHAIN|ERASE|ALL|DISK|IMAGE|O|";
const char* const FramebufferWords =
    "|CREATE|LAYER|WRITE|CLOSE|COPY|MERGE|WAIT|SYNC|N|F|L|T|B|R|A|";
const char* const TilemapWords =
    "|CREATE|ATTR|SET|DRAW|SCROLL|VIEW|DESTROY|CLOSE|SPRITE|MOVE|N|F|L|T|";
const char* const SpriteWords =
    "|READ|WRITE|SHOW|SAFE|HIDE|ALL|RESTORE|CLOSE|COPY|LOADARRAY|LOADBMP|LOADPNG|LOAD|NEXT|MOVE|"
    "SCROLL|INTERRUPT|SET|TRANSPARENT|SWAP|";
const char* const GuiWords = "|BITMAP|CALIBRATE|TEST|TOUCH|RESET|LCDPANEL|INTERRUPT|";
// Statements starting with one of these share the single list DeviceWords, so a word listed for
// one is accepted in all of them.
const char* const DeviceStatements =
    "|POKE|ONEWIRE|DEVICE|BITBANG|LCD|I2CLCD|PIO|STEPPER|BITSTREAM|MEMORY|WII|SYNC|";
const char* const DeviceWords =
    "|U|M|CLASSIC|NUNCHUCK|OPEN|MAKE|RING|ACTIVE|PACK|UNPACK|COPY|SHARE|BYTE|SHORT|WORD|INTEGER|"
    "FLOAT|VAR|VARTBL|PROGMEM|DISPLAY|HRES|VRES|RESET|WRITE|READ|WS2812|BITSTREAM|LCD|KEYPAD|"
    "SERIALOUT|SERIALTX|INIT|CLEAR|CLOSE|CMD|DATA|BACKLIGHT|CURSOR|BLINK|CONTEXT|PERSISTENT|KEEP|"
    "ON|OFF|C8|C16|C20|C40|ASSEMBLE|PROGRAM|LINE|MACHINE|START|STOP|EXECUTE|WRITEFIFO|READFIFO|"
    "INTERRUPT|DMA|RX|TX|SET|BASE|CONFIGURE|AXIS|TUNE|HWLIMITS|LIMITS|ESTOP|GC|GS|GCODE|POSITION|"
    "HOME|SCURVE|JERK|SPINDLE|RUN|STATUS|BUFFER|X|Y|Z|A|O|B|S|W|";
const char* const MathsStatements = "|MATH|LONGSTRING|CAMERA|";
const char* const MathsWords =
    "|ENCRYPT|DECRYPT|CBC|ECB|CTR|ENCODE|DECODE|INIT|START|STOP|MAHONY|MADGWICK|OPEN|CLOSE|"
    "OV2640|OV5640|QVGA|CAPTURE|JPEG|VGA|SVGA|XGA|SXGA|UXGA|QXGA|HIGH|MEDIUM|LOW|CHANGE|TEST|"
    "REGISTER|";
const char* const FftWords = "|INVERSE|MAGNITUDE|PHASE|";
const char* const DeviceItems = "|LX|LY|RX|RY|L|R|B|T|GX|GY|GZ|AX|AY|AZ|X|Y|M|W|";
// The leading bare words inside the brackets of these functions are passed over by the word scan.
const char* const PassOverFunctions =
    "|MM.INFO|MM.INFO$|RGB|SPRITE|TOUCH|PEEK|PIO|GPS|DEVICE|TILEMAP|";

// word is ASCII upper case (names hold only ASCII characters).
bool InVocabulary(const char* vocabulary, const std::string& word) {
  if (word.empty()) return false;
  // The bars on both sides force a whole-word match: LOA is not found in a list holding LOAD. A
  // new list entry therefore needs a bar before and after it.
  std::string key;
  key.reserve(word.size() + 2);
  key += '|';
  key += word;
  key += '|';
  return std::strstr(vocabulary, key.c_str()) != nullptr;
}

std::string Ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each UTF-16 unit gives one byte, with ? for anything beyond ASCII, so such a character can't
  // match a keyword.
  for (char16_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

bool IsSuffixChar(char16_t c) { return IsTypeSuffixChar(c); }

// 1-based position of word as a whole word outside quotes, case ignored; 0 when absent.
size_t WholeWordOutsideQuotes(std::u16string_view text, std::u16string_view word) {
  if (word.empty()) return 0;
  bool inString = false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (text[i] == u'"') {
      inString = !inString;
      continue;
    }
    if (inString) continue;
    // Neighbouring name characters rule out parts of longer names: in PIN(GP10), GP1 the word GP1
    // is found at 12, not inside GP10.
    if (i > 0 && IsNameChar(text[i - 1])) continue;
    if (!EqualsNoCase(text.substr(i, word.size()), word)) continue;
    size_t after = i + word.size();
    if (after < text.size() && IsNameChar(text[after])) continue;
    return i + 1;
  }
  return 0;
}

size_t SkipBlanksAt(std::u16string_view text, size_t pos) {
  while (pos < text.size() && IsBlankChar(text[pos])) ++pos;
  return pos;
}

// End of the name starting at pos (name characters, then one type suffix).
size_t NameEnd(std::u16string_view text, size_t pos) {
  while (pos < text.size() && IsNameChar(text[pos])) ++pos;
  if (pos < text.size() && IsSuffixChar(text[pos])) ++pos;
  return pos;
}

int ArgumentCount(std::u16string_view text, size_t openPos) {
  // CountArguments takes a 1-based position, hence the + 1. The closing position it returns isn't
  // needed here.
  int64_t close = 0;
  return int(CountArguments(text, int64_t(openPos) + 1, close));
}

bool StartsWith(std::u16string_view text, char16_t c) { return !text.empty() && text[0] == c; }

} // namespace

void AddNamesFromList(std::unordered_set<Text>& names, std::string_view list) {
  ForEachListedName(list, [&](std::string_view name) { names.insert(Utf8ToText(name)); });
}

// Reads entries separated by bars, with one count or a range: LEFT$=2|INSTR=2,3 gives 2 to 2 for
// LEFT$ and 2 to 3 for INSTR. Entries without = are passed over, a count that isn't a number reads
// as 0, and a repeated name takes the later entry.
void ParseArityTable(std::unordered_map<Text, std::pair<int, int>>& arity, std::string_view table) {
  size_t start = 0;
  while (start < table.size()) {
    size_t bar = table.find('|', start);
    if (bar == std::string_view::npos) bar = table.size();
    std::string_view entry = TrimSpaces(table.substr(start, bar - start));
    start = bar + 1;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view counts = entry.substr(eq + 1);
    size_t comma = counts.find(',');
    int lo = std::atoi(std::string(counts.substr(0, comma)).c_str());
    int hi = comma == std::string_view::npos ? lo
                                             : std::atoi(std::string(counts.substr(comma + 1)).c_str());
    arity[Utf8ToText(UpperString(TrimSpaces(entry.substr(0, eq))))] = {lo, hi};
  }
}

// SimulatedStatements, BoardCommands and BoardFunctions must be filled before this runs, since
// they are copied into ReservedWords. Later changes to them need another call.
void BuildReservedWordSet(CheckVocabulary& v, std::string_view builtinFunctionNames) {
  v.ReservedWords.clear();
  // The size is an estimate that saves rehashing; being wrong costs time, not correctness.
  v.ReservedWords.reserve(v.SimulatedStatements.size() +
                          size_t(std::count(builtinFunctionNames.begin(), builtinFunctionNames.end(), '|')) +
                          std::strlen(CheckerKeywordList) / 4 + v.BoardCommands.size() +
                          v.BoardFunctions.size());
  v.ReservedWords.insert(v.SimulatedStatements.begin(), v.SimulatedStatements.end());
  AddNamesFromList(v.ReservedWords, builtinFunctionNames);
  v.BuiltinFunctions.clear();
  AddNamesFromList(v.BuiltinFunctions, builtinFunctionNames);
  AddNamesFromList(v.ReservedWords, CheckerKeywordList);
  for (const auto& entry : v.BoardCommands) v.ReservedWords.insert(UpperText(entry.first));
  for (const Text& name : v.BoardFunctions) v.ReservedWords.insert(UpperText(name));
}

// Like the lookups below it, this accepts a name from either source: the shared word table when
// SharedWords is set, or this object's own set.
bool CheckVocabulary::IsSimulatedStatement(const Text& name) const {
  return (SharedWords && (WordRoles(name) & WordStatement)) ||
         (!SimulatedStatements.empty() && SimulatedStatements.count(name));
}

bool CheckVocabulary::IsReservedWord(const Text& name) const {
  // ReservedWordRoles is tested as a mask, so having one of its roles is enough.
  return (SharedWords && (WordRoles(name) & ReservedWordRoles)) ||
         (!ReservedWords.empty() && ReservedWords.count(name));
}

bool CheckVocabulary::IsBoardCommand(const Text& name) const {
  return (SharedWords && (WordRoles(name) & WordBoardCommand)) ||
         (!BoardCommands.empty() && BoardCommands.count(name));
}

bool CheckVocabulary::IsBoardFunction(const Text& name) const {
  return (SharedWords && (WordRoles(name) & WordBoardFunction)) ||
         (!BoardFunctions.empty() && BoardFunctions.count(name));
}

bool CheckVocabulary::IsBuiltinFunction(const Text& name) const {
  return (SharedWords && (WordRoles(name) & WordBuiltin)) ||
         (!BuiltinFunctions.empty() && BuiltinFunctions.count(name));
}

Text CheckVocabulary::BoardCommandSyntax(const Text& name) const {
  if (SharedWords && (WordRoles(name) & WordBoardCommand)) {
    // The tav:: is needed because the member of the same name hides the shared table. Once the
    // shared table claims the command, the object's own map isn't consulted, and a missing syntax
    // gives an empty text.
    const Text* syntax = tav::BoardCommands.Find(name);
    return syntax ? UpperText(*syntax) : Text();
  }
  const auto command = BoardCommands.find(name);
  return command == BoardCommands.end() ? Text() : UpperText(command->second);
}

// The shared counts come first and the object's own table fills the gaps. No value means that no
// count is listed, which is different from a count of 0.
std::optional<std::pair<int, int>> CheckVocabulary::ArityOf(const Text& name) const {
  if (SharedWords)
    if (auto arity = BuiltinArityOf(name)) return arity;
  const auto found = BuiltinArity.find(name);
  if (found == BuiltinArity.end()) return std::nullopt;
  return found->second;
}

// Takes off one suffix character at most, so A% becomes A and a plain A stays.
Text StripTypeSuffix(std::u16string_view name) {
  if (!name.empty() && IsSuffixChar(name.back())) name.remove_suffix(1);
  return Text(name);
}

// Decides whether OPTION EXPLICIT may complain about a name. Passing one of the tests is enough,
// and they run without side effects.
bool IsKnownName(const Text& name, const CheckNames& names, const CheckVocabulary& v) {
  if (v.IsReservedWord(name)) return true;
  // A member such as P.X is known once P is declared; the member's own name isn't checked. A
  // leading dot doesn't count.
  size_t dot = name.find(u'.');
  if (dot != Text::npos && dot > 0 && names.DeclaredNames.count(name.substr(0, dot))) return true;
  if (names.DeclaredNames.count(StripTypeSuffix(name))) return true;
  if (names.SubParameterCounts.count(name)) return true;
  if (v.Labels && v.Labels->Contains(name)) return true;
  // Accepts pin names of GP and one or two digits, such as GP7 or GP28. GP100 is too long and must
  // be declared like other names.
  if (name.size() >= 3 && name.size() <= 4 && name[0] == u'G' && name[1] == u'P' &&
      IsDigitChar(name[2]) && (name.size() == 3 || IsDigitChar(name[3])))
    return true;
  return false;
}

// Expects a single statement, already split from its line. It can report several problems, but
// returns early where the first word makes further checks pointless. It uses the shared parse
// state through SetStatementText, so a caller can't rely on its own parse position afterwards.
void CheckStatementText(std::u16string_view statement, int64_t line, bool explicitOn,
                        const CheckNames& names, const CheckVocabulary& v) {
  const std::u16string_view t = TrimSpaces(statement);
  if (t.empty()) return;
  auto problem = [line](const std::string& message) { AddCheckProblem(line, message); };

  // A. Quotes and brackets.
  {
    bool inString = false;
    int depth = 0;
    for (char16_t c : t) {
      if (c == u'"') {
        inString = !inString;
      } else if (!inString && c == u'(') {
        ++depth;
      } else if (!inString && c == u')') {
        // After a report the depth goes back to 0, so later brackets are judged afresh: A)+(B
        // gives both an unexpected and a missing bracket.
        if (--depth < 0) {
          problem("Unexpected )");
          depth = 0;
        }
      }
    }
    if (inString) problem("Missing closing quote");
    // One report stands for all brackets left open.
    if (depth > 0) problem("Missing )");
  }

  // B. First word.
  std::string kw;
  Text rest;
  // ? is short for PRINT and no identifier, so the parser is bypassed and the rest taken by hand.
  if (t[0] == u'?') {
    kw = "PRINT";
    rest = Text(TrimSpaces(t.substr(1)));
  } else {
    // ParseIdentifier moves the parse position past the first word, and RestOfStatement then
    // returns what follows. The two can't change places.
    SetStatementText(t);
    kw = Ascii(ParseIdentifier());
    rest = RestOfStatement();
  }
  if (kw.empty()) {
    problem("Syntax error: a command or variable name was expected");
    return;
  }
  if (kw == "REM" || kw == "OPTION") return;
  const Text upperRest = UpperText(rest);
  // Joins two-word forms into one key so that later tests need a single spelling. The character
  // after IF matters: ELSE IFX = 1 remains an ELSE because IFX is a name.
  if (kw == "ELSE" && upperRest.size() >= 2 && upperRest.compare(0, 2, u"IF") == 0 &&
      (upperRest.size() == 2 || !IsNameChar(upperRest[2])))
    kw = "ELSEIF";
  if (kw == "END" && upperRest == u"IF") kw = "ENDIF";
  if (kw == "END" && upperRest == u"SELECT") kw = "ENDSELECT";
  const Text kwText = Latin1ToText(kw);

  // C. SUB calls. A statement that starts with a routine's name calls it, as the run does,
  // also when an array shares the name: the declaration pass knows no scopes and keeps
  // array names without their suffix, so a LOCAL L%() inside SUB L must not hide L.
  const auto sub = names.SubParameterCounts.find(kwText);
  const bool subCall = sub != names.SubParameterCounts.end();
  Text syntax; // the board's syntax of the command, upper case
  size_t objectStart = 0;
  bool astroRule = false;
  if (subCall) {
    int count;
    if (StartsWith(rest, u'(')) {
      count = ArgumentCount(rest, 0);
    } else if (rest.empty()) {
      count = 0;
    } else {
      // A call without brackets is given a pair so that one counter serves both forms: 1, 2
      // becomes (1, 2) and counts 2.
      Text bracketed = u"(" + rest + u")";
      count = ArgumentCount(bracketed, 0);
    }
    // Only a surplus is reported; a call may leave arguments out. With = behind the name the
    // statement is taken as an assignment and not counted.
    if (!StartsWith(rest, u'=') && count > sub->second)
      problem("Too many arguments for " + kw + " (it takes " + std::to_string(sub->second) + ")");
  } else {
    // D. First-word checks of other statements.
    if (kw == "SUB" || kw == "FUNCTION") return;
    // A CSUB's name is a call before it is an element assignment, as in the run. Under a
    // board command set the run refuses it as machine code; on the Pico it runs.
    if (!StartsWith(rest, u'=') && v.CsubNames && v.CsubNames->Contains(kwText)) {
      if (v.BoardRestriction && !DeployCheckOnly)
        problem("CSUB " + kw + " is machine code for the Pico: it can't run on a PC (Deploy "
                "and try it on the Pico)");
      return;
    }
    // A bracket behind the first word means an array element, as in A(3) = 1, unless the word is a
    // statement that can itself be followed by a bracket.
    const bool assignment =
        StartsWith(rest, u'=') || (StartsWith(rest, u'(') && !v.IsSimulatedStatement(kwText));
    if (!assignment) {
      // END SELECT was joined to one key above, but the command tables are asked for END.
      const Text k = kw == "ENDSELECT" ? Text(u"END") : kwText;
      if (v.BoardRestriction) {
        const std::string board = TextToUtf8(v.BoardName);
        // Being unknown to the board is an error in every mode. A command the board has but the
        // simulator lacks matters just for running here, so DeployCheckOnly silences that message;
        // both cases end the checks.
        if (!v.IsBoardCommand(k)) {
          problem("Unknown command " + kw + " (not a " + board + " command)");
          return;
        }
        if (!v.IsSimulatedStatement(k)) {
          if (!DeployCheckOnly)
            problem(kw + " is a " + board + " command that Tavrino does not simulate yet");
          return;
        }
        // Kept for the word scan: a word that occurs in the command's syntax is a keyword there,
        // not an undeclared variable.
        syntax = v.BoardCommandSyntax(k);
        if (k == u"WEB") {
          // Tabs become blanks so that the first word can be cut at a blank. trimmed is a view
          // into words, which has to stay alive and unchanged while it is used.
          Text words = rest;
          for (char16_t& c : words) {
            if (c == u'\t') c = u' ';
          }
          std::u16string_view trimmed = TrimSpaces(words);
          std::string first = Ascii(UpperText(trimmed.substr(0, trimmed.find(u' '))));
          if (!InVocabulary(WebStatementWords, first)) {
            problem("Unknown WEB command " + first);
            return;
          }
        }
      } else if (!v.IsSimulatedStatement(k) && kw != "ELSEIF" && kw != "ENDIF" &&
                 kw != "ENDSELECT") {
        problem("Unknown command " + kw);
        return;
      }
    }
  }

  // E. Statement-specific checks.
  if (kw == "DATA") return;
  if (kw == "STEPPER") {
    // STEPPER GC G1 X10 F300: G-code words written without quotes are no variables.
    SetStatementText(rest);
    const Text word = ParseIdentifier();
    const char16_t next = PeekNextCode();
    // A quote, a digit or a $ somewhere in the rest suggests a string expression or a number, so
    // those statements go on to the ordinary word scan.
    if ((word == u"GC" || word == u"GS" || word == u"GCODE") && next != u'"' &&
        !IsDigitChar(next) && rest.find(u'$') == Text::npos)
      return;
  }
  if (kw == "CALL") {
    SetStatementText(rest);
    Text name = ParseIdentifier();
    // CALL "Name" names the SUB in a string; a string variable is only known at run time.
    if (name.empty() && PeekNextCode() == u'"') {
      const size_t close = rest.find(u'"', 1);
      // A literal name must begin the rest and have its closing quote. It is trimmed and
      // upper-cased to match the keys of SubParameterCounts; otherwise name stays empty and is
      // reported.
      if (rest.find(u'"') == 0 && close != Text::npos)
        name = UpperText(TrimSpaces(std::u16string_view(rest).substr(1, close - 1)));
    }
    const bool byVariable = !name.empty() && name.back() == u'$';
    if (!byVariable && (name.empty() || !names.SubParameterCounts.count(name)))
      problem("CALL: SUB " + Ascii(name) + " not found");
  }
  if (kw == "ASTRO" || kw == "STAR") {
    astroRule = true;
    size_t comma = t.find(u',');
    if (comma == std::u16string_view::npos) comma = t.size();
    size_t quote = t.find(u'"');
    // Words between the command and objectStart are passed over by the scan. In STAR FOO BAR, C
    // walking back from the comma stops at BAR, so FOO is passed over while BAR and C are checked.
    // With a quote before the comma, objectStart stays at the end and every word without a bracket
    // after the command is passed over.
    objectStart = t.size();
    if (quote == std::u16string_view::npos || quote > comma) {
      size_t p = comma;
      while (p > 0 && IsBlankChar(t[p - 1])) --p;
      while (p > 0 && (IsNameChar(t[p - 1]) || IsSuffixChar(t[p - 1]))) --p;
      objectStart = p;
    }
  }

  // F and G. The word scan.
  const size_t kwEnd = t[0] == u'?' ? 1 : NameEnd(t, SkipBlanksAt(t, 0));
  // Several tests below depend on the word before. A number sets it to #, so a keyword further
  // back no longer counts.
  std::string p; // previous word
  std::string w;
  size_t i = 0;
  while (i < t.size()) {
    const char16_t c = t[i];
    const char16_t n = i + 1 < t.size() ? t[i + 1] : 0;
    if (c == u'"') {
      size_t close = t.find(u'"', i + 1);
      // An unclosed quote makes the rest string text, and step A has already reported it.
      if (close == std::u16string_view::npos) break;
      i = close + 1;
      continue;
    }
    if (IsDigitChar(c) || (c == u'.' && IsDigitChar(n)) ||
        (c == u'&' && n != 0 && std::u16string_view(u"HBOhbo").find(n) != std::u16string_view::npos)) {
      // The letters of a number must not be read as a name: &HFF skips two characters and then FF,
      // and 1E5 goes in one piece.
      i += c == u'&' ? 2 : 1;
      while (i < t.size() && IsNameChar(t[i])) ++i;
      p = "#";
      continue;
    }
    if (!IsNameStartChar(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    const size_t end = NameEnd(t, i);
    w = Ascii(UpperText(t.substr(start, end - start)));
    const Text wText = Latin1ToText(w);
    const size_t nextPos = SkipBlanksAt(t, end);
    const char16_t next = nextPos < t.size() ? t[nextPos] : 0;
    const bool paren = next == u'(';
    const bool first = start == 0;
    // Set early so that each path moves on; step G may push it further.
    i = end;

    // These words are judged elsewhere or are no variables: jump targets are looked up in step G,
    // CALL names in step E, and the first word of a SUB call in step C.
    bool skip = p == "GOTO" || p == "GOSUB" || p == "CALL" || (start > 0 && t[start - 1] == u'.') ||
                (first && subCall) || (astroRule && start >= kwEnd && start < objectStart && !paren) ||
                ((p == "LONGSTRING" || p == "MATH") && !paren);
    // A word with a bracket behind it is never excused by a vocabulary, because it has to be a
    // function or an array whatever the command.
    if (!skip && !paren) {
      skip = (kw == "WEB" && InVocabulary(WebWords, w)) ||
             ((kw == "LOAD" || kw == "SAVE" || kw == "BLIT") && InVocabulary(LoadSaveBlitWords, w)) ||
             (kw == "PLAY" && InVocabulary(PlayWords, w)) ||
             (kw == "FLASH" && InVocabulary(FlashWords, w)) ||
             (kw == "FRAMEBUFFER" && InVocabulary(FramebufferWords, w)) ||
             (kw == "TILEMAP" && (InVocabulary(TilemapWords, w) || p == "CREATE" || p == "ATTR")) ||
             (kw == "SPRITE" && InVocabulary(SpriteWords, w)) ||
             (kw == "GUI" && InVocabulary(GuiWords, w)) ||
             (InVocabulary(DeviceStatements, kw) && InVocabulary(DeviceWords, w)) ||
             (InVocabulary(MathsStatements, kw) && InVocabulary(MathsWords, w)) ||
             (p == "BASE64" && (w == "ENCODE" || w == "DECODE")) ||
             (p == "FFT" && InVocabulary(FftWords, w)) || (p == "WRAP" && w == "TARGET") ||
             (kw == "MATH" && (w == "HEX" || w == "U"));
    }

    if (!skip) {
      const auto arity = v.ArityOf(wText);
      // A minimum of 0 arguments doesn't count: such a function can be written without brackets,
      // so its bare name isn't by itself a misuse.
      const bool builtinName = arity && arity->first > 0;
      if (!paren && builtinName &&
          ((first && next == u'=') || kw == "DIM" || kw == "LOCAL" || kw == "CONST" || kw == "STATIC")) {
        problem(w + " is the name of a built-in function, so it can't be a variable: choose another name");
      } else if (first && next == u'=' &&
                 (v.IsBoardCommand(wText) || InVocabulary(ReservedNameExtras, w)) &&
                 !InVocabulary(AssignableNames, w)) {
        problem(w + " is a reserved word (an MMBasic command), so a line can't start with it: "
                    "rename the variable, e.g. " + LowerString(w) + "Val");
      } else if (paren) {
        // The order of the branches decides what a name means. A declared array comes first, with
        // or without its suffix, so its indexes are never counted as arguments of a routine or
        // built-in function with the same name.
        auto routine = names.SubParameterCounts.find(wText);
        if (names.ArrayNames.count(wText) || names.ArrayNames.count(StripTypeSuffix(wText))) {
          // an array element
        } else if (routine != names.SubParameterCounts.end()) {
          int count = ArgumentCount(t, nextPos);
          if (count > routine->second)
            problem("Too many arguments for " + w + " (it takes " + std::to_string(routine->second) + ")");
        } else if (w == "VARADDR") {
          // VARADDR takes a variable's name, never a bracketed argument.
          problem("Variable name expected");
        } else if (w == "POS") {
          // Empty brackets are accepted.
          if (ArgumentCount(t, nextPos) > 0) problem("POS takes no arguments");
        } else if (arity) {
          const std::string board = TextToUtf8(v.BoardName);
          // PIN at the start of a statement is exempt, since there it is an assignment to a pin
          // and not a call of the function.
          if (v.BoardRestriction && !v.IsBoardFunction(wText) && !(w == "PIN" && first))
            problem(w + " is not available on " + board);
          const int count = ArgumentCount(t, nextPos);
          const auto [lo, hi] = *arity;
          // Both bounds are allowed: with 2 to 3 listed, 1 and 4 are reported.
          if (count < lo || count > hi) {
            if (lo == hi) {
              problem(w + " needs " + std::to_string(lo) + " argument(s), not " + std::to_string(count));
            } else {
              problem(w + " needs " + std::to_string(lo) + " to " + std::to_string(hi) +
                      " arguments, not " + std::to_string(count));
            }
          }
        } else if (v.BoardRestriction && v.IsBoardFunction(wText) && !v.IsBuiltinFunction(wText)) {
          // Only names the interpreter lacks: a built-in without a listed count (POS,
          // MM.HRES...) is evaluated all the same.
          if (!DeployCheckOnly)
            problem(w + " is a " + TextToUtf8(v.BoardName) +
                    " function that Tavrino does not simulate yet");
        } else if (v.IsReservedWord(wText)) {
          // a keyword used with brackets
        } else if (size_t dot = w.find('.');
                   dot != std::string::npos && dot > 0 &&
                   names.DeclaredNames.count(Latin1ToText(w.substr(0, dot)))) {
          // an array member of a structure
        } else {
          // Reached when no table, declaration or structure member explains the bracketed name. It
          // doesn't depend on OPTION EXPLICIT.
          problem(w + "( ) is not a known function, or an array that has not been DIMmed");
        }
      } else if (explicitOn && !IsKnownName(wText, names, v) &&
                 (syntax.empty() || WholeWordOutsideQuotes(syntax, wText) == 0) &&
                 !(first && (kw == "ELSEIF" || kw == "ENDIF" || kw == "ENDSELECT"))) {
        // Reached for a name without a bracket that neither IsKnownName nor the syntax of the
        // current board command accounts for.
        problem(w + " is not declared (OPTION EXPLICIT is on)");
      }
    }

    // G. After every word.
    if (paren && InVocabulary(PassOverFunctions, w)) {
      // Moves over bare words after the bracket, as in RGB(RED). A word with a type suffix or its
      // own bracket stops the loop before q passes it, so the main scan still checks it.
      size_t q = nextPos + 1;
      for (;;) {
        q = SkipBlanksAt(t, q);
        if (q >= t.size() || !IsNameStartChar(t[q])) break;
        size_t e = q;
        while (e < t.size() && IsNameChar(t[e])) ++e;
        if (e < t.size() && (IsSuffixChar(t[e]) || t[e] == u'(')) break;
        q = e;
      }
      // DEVICE may end with an item word behind a comma. In DEVICE(FOO, LX) the loop stops at the
      // comma, and LX is passed over because it is listed and the closing bracket follows.
      // Otherwise the word stays for the main scan.
      if (w == "DEVICE") {
        size_t comma = SkipBlanksAt(t, q);
        if (comma < t.size() && t[comma] == u',') {
          size_t ws = SkipBlanksAt(t, comma + 1);
          size_t we = ws;
          while (we < t.size() && IsNameChar(t[we])) ++we;
          size_t after = SkipBlanksAt(t, we);
          if (we > ws && after < t.size() && t[after] == u')' &&
              InVocabulary(DeviceItems, Ascii(UpperText(t.substr(ws, we - ws)))))
            q = we;
        }
      }
      // The maximum keeps the scan from moving backwards.
      i = std::max(i, q);
    }
    if (w == "GOTO" || w == "GOSUB") {
      // Reads the target ahead without moving i; the main loop meets it next and passes over it
      // because p is then GOTO or GOSUB. Without a label table every target is reported as not
      // found.
      size_t ts = SkipBlanksAt(t, end);
      size_t te = ts;
      while (te < t.size() && IsNameChar(t[te])) ++te;
      const Text target = UpperText(t.substr(ts, te - ts));
      if (target.empty()) {
        problem(w + ": label or line number expected");
      } else if (!v.Labels || !v.Labels->Contains(target)) {
        problem(w + ": label or line " + Ascii(target) + " not found");
      }
    }
    // Set last, since the tests above need the word before this one.
    p = w;
  }
}

} // namespace tav
