// The checker's rules for one statement: textual checks of quotes and brackets, the
// first word against the simulator's and the board's statements, calls and their
// argument counts, built-in names used as variables, undeclared names and jump targets.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/name_map.h"
#include "core/text.h"
#include "editor/board_words.h"

namespace tav {

// The name maps that the declaration pass of a check builds (upper-case names).
struct CheckNames {
  std::unordered_map<Text, int> SubParameterCounts; // SUB / FUNCTION -> parameters
  std::unordered_set<Text> DeclaredNames;           // without type suffix; TYPE names as written
  std::unordered_set<Text> ArrayNames;              // with and without suffix
};

// What the rules look words up in. The checker sets SharedWords: the rules then ask
// WordRoles (board_words.h), as the editor's colouring does, and the sets stay empty; a
// vocabulary made by hand fills the sets instead. A word is looked up in both.
struct CheckVocabulary {
  std::unordered_set<Text> SimulatedStatements;                 // statement names executed
  std::unordered_map<Text, std::pair<int, int>> BuiltinArity;   // name -> min, max arguments
  std::unordered_set<Text> BuiltinFunctions;                    // every built-in function name
  std::unordered_set<Text> ReservedWords;
  std::unordered_map<Text, Text> BoardCommands;  // upper-case name -> upper-case syntax
  std::unordered_set<Text> BoardFunctions;       // upper-case names
  bool SharedWords = false;
  Text BoardName;
  int BoardRestriction = 0;
  const NameMap<int>* Labels = nullptr;    // labels and line numbers
  const NameMap<int>* CsubNames = nullptr; // the program's CSUBs

  bool IsSimulatedStatement(const Text& name) const;
  bool IsReservedWord(const Text& name) const;
  bool IsBoardCommand(const Text& name) const;
  bool IsBoardFunction(const Text& name) const;
  // A function the interpreter evaluates, with or without a listed argument count.
  bool IsBuiltinFunction(const Text& name) const;
  // The board command's syntax in upper case (empty when it has none or is no command).
  Text BoardCommandSyntax(const Text& name) const;
  // A built-in function's least and most arguments.
  std::optional<std::pair<int, int>> ArityOf(const Text& name) const;
};

// Keywords that are reserved words besides the statement and function names.
inline constexpr char CheckerKeywordList[] =
    "|THEN|TO|STEP|AND|OR|NOT|XOR|MOD|AS|INTEGER|FLOAT|STRING|UNTIL|EXPLICIT|DEFAULT|NONE|BASE|DI"
    "N|DOUT|PULLUP|PULLDOWN|OFF|ON|IS|ELSEIF|ENDIF|LET|STATIC|AIN|PWM|INTH|INTL|INTB|SKIP|ABORT|I"
    "GNORE|CLEAR|MM.ERRNO|MM.ERRMSG$|INPUT|OUTPUT|APPEND|RANDOM|FILE|DIR|ALL|WRITE|READ|CHECK|OPE"
    "N|CLOSE|COM1|COM2|I2C|I2C2|SPI|SPI2|SLAVE|NOW|PRESERVE|LENGTH|SUM|MEAN|MEDIAN|SD|MAGNITUDE|D"
    "OTPRODUCT|LOG10|COSH|SINH|TANH|RAND|SET|SCALE|ADD|CLAMP|V_PRINT|M_PRINT|VERSION|CPUSPEED|DEV"
    "ICE|PLATFORM|CURRENT|PATH|DRIVE|SDCARD|BOOT|SOUND|TOUCH|UPTIME|HPOS|VARCNT|EXISTS|FILESIZE|P"
    "INNO|GP|AUTORUN|INT64|UINT64|INT32|UINT32|INT16|UINT16|INT8|UINT8|SINGLE|DOUBLE|BIG|FIRMWARE"
    "|SEND|RECEIVE|CRUNCH|OVERWRITE|ERASE|DISK|COMMANDS|FUNCTIONS|RESTART|SLEEP|START|GETTIME|SET"
    "TIME|GETREG|SETREG|FREQUENCY|COPY|SWAP|SORT|EXTRACT|INSERT|FIND|SIZEOF|OFFSET|TYPE|SAVE|LOAD"
    "|RESTORE|HW|IP|ADDRESS|CONNECT|NTP|SCAN|MQTT|TCP|TRANSMIT|UDP|PUBLISH|SUBSCRIBE|UNSUBSCRIBE|"
    "INTERRUPT|PAGE|CODE|WIFI|TONE|WAV|FLAC|MP3|MODFILE|RESUME|VOLUME|MIDIFILE|MODSAMPLE|RELEASE|"
    "PHONETIC|TTS|MIDI|NOTE|HALT|PREVIOUS|MM.ONEWIRE|MM.FLAGS|PIO0|PIO1|PIO2|FIN|CIN|TEMP|BOOTSEL"
    "|KEY|PINS|VARIABLES|PACK|UNPACK|SHARE|MEMORY|REFRESH|ARAW|HEARTBEAT|FFIN|SYNC|BITBANG|WII|CL"
    "ASSIC|NUNCHUCK|";

// Fills a set from a "|"-separated text: fields trimmed and upper-cased, empty ones dropped.
void AddNamesFromList(std::unordered_set<Text>& names, std::string_view list);
// Fills the arity map from "NAME=min,max|NAME=n|..." entries.
void ParseArityTable(std::unordered_map<Text, std::pair<int, int>>& arity, std::string_view table);

// The reserved words: statement names, built-in function names, the checker's keywords
// and the board's commands and functions. The built-in names also fill BuiltinFunctions.
void BuildReservedWordSet(CheckVocabulary& vocabulary, std::string_view builtinFunctionNames);

// The name without a final "%", "!" or "$".
Text StripTypeSuffix(std::u16string_view name);

// True for a reserved word, a structure member of a declared name, a declared name, a
// SUB or FUNCTION, a label, or a pin name GP0 to GP99.
bool IsKnownName(const Text& name, const CheckNames& names, const CheckVocabulary& vocabulary);

// Applies every rule to one statement text (as the statement table holds it) and adds the
// problems on line.
void CheckStatementText(std::u16string_view statement, int64_t line, bool explicitOn,
                        const CheckNames& names, const CheckVocabulary& vocabulary);

} // namespace tav
