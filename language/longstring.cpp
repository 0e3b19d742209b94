/*
 * Implements long strings, text kept in a one dimensional integer array, for the LONGSTRING
 * statement, the functions on such arrays and assignment to LMID. The first element stands for the
 * length, and the room is worked out from the elements after it. Commands take a copy of the text,
 * build a separate result and hand it to StoreLongString, which checks the room; an error on the
 * way therefore leaves the target array unchanged, and source and target may be the same array.
 * Arguments are read from the shared parser in the order written, with ErrorPending tested between
 * steps.
 */
#include "language/longstring.h"

#include "core/console_state.h"
#include "core/text.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "language/assignment.h"
#include "language/file_numbers.h"
#include "language/json.h"
#include "language/print.h"
#include "language/string_routines.h"
#include "maths/maths.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

namespace tav {

namespace {


// Fractions are rounded, not cut off. A failed evaluation shows in ErrorPending, so callers test
// that before they use the number.
int64_t ReadInteger() { return RoundToInt64(EvaluateNumber()); }

bool Expect(std::string_view token, std::u16string_view message) {
    if (AcceptToken(token))
        return true;
    // An error raised earlier, for example while the argument before the token was evaluated, is
    // kept instead of being replaced by the less exact message about the token.
    if (!ErrorPending)
        RaiseError(message);
    return false;
}

void RaiseCapacity(std::u16string_view name, int64_t ub) {
    RaiseError(u"Long string too long for " + Text(name) + u"() (room for " +
               DecimalText(LongStringCapacity(ub)) + u" characters)");
}

// A long string parsed at the cursor: where it lives and what it holds now.
struct LongString {
    // The scope level and the name together find the array again when the result is stored. The
    // name is held without its parentheses, and the text is a copy.
    int64_t level = 0;
    int64_t ub = 0;
    Text name;
    Text text;
};

bool ParseLongString(LongString& s) {
    if (!ParseLongStringArray(s.level, s.ub))
        return false;
    // Taken at once, because parsing another array argument changes LastArrayArgument, and several
    // commands parse two in a row.
    s.name = LastArrayArgument;
    s.text = LongStringText(s.level, s.name);
    return true;
}

// Unicode case mapping of each 16-bit code, the codes taken as code points.
Text MapCase(std::u16string_view text, bool upper) {
    // Created on the first call and kept for the later ones. If the locale cannot be had, the
    // mapping falls back to ASCII letters.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    Text out(text);
    for (char16_t& c : out) {
        // Half of a surrogate pair is no character by itself and has no other case.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const wint_t w = utf8 ? (upper ? towupper_l(wint_t(c), utf8) : towlower_l(wint_t(c), utf8))
                              : wint_t(upper ? UpperAscii(c) : LowerAscii(c));
        // A long string holds bytes: a character whose other case is no byte stays.
        if (w <= 0xFF)
            c = char16_t(w);
    }
    return out;
}

// Each byte becomes the character with the same code, 0 to 255, with no UTF-8 decoding;
// TextToBytes is the way back.
Text BytesToText(const std::vector<uint8_t>& bytes) {
    Text t;
    t.reserve(bytes.size());
    for (uint8_t b : bytes)
        t += char16_t(b);
    return t;
}

// Only the low 8 bits of a character are kept, so the number of bytes equals the number of
// characters and codes above 255 lose their upper part.
std::vector<uint8_t> TextToBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (char16_t c : text)
        bytes.push_back(uint8_t(c & 255));
    return bytes;
}

// LONGSTRING PRINT [#n,] src%() [;]
void LongstringPrint() {
    // 0 stands for the console, which is also the channel when no # is given.
    int64_t file = 0;
    if (PeekNextCode() == u'#') {
        file = CheckFileOpen();
        if (!file)
            return;
        if (!ExpectComma("Expected , after the file number"))
            return;
    }
    LongString src;
    if (!ParseLongString(src))
        return;
    const bool open = AcceptToken(";");
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (file == 0) {
        // The text joins what earlier PRINT statements left pending. With a closing semicolon it
        // stays there, so the next output goes on in the same line; without one the line is
        // written and the buffer emptied.
        PendingConsoleOutput += src.text;
        WrapPendingConsoleOutput();
        if (!open) {
            Host.ConsolePrintLine(PendingConsoleOutput);
            PendingConsoleOutput.clear();
        }
        return;
    }
    // A file gets its line end as part of the text, so a closing semicolon simply leaves the CRLF
    // out.
    if (!open)
        src.text += u"\r\n";
    PrintToFileNumber(file, src.text);
}

} // namespace

Variable* ParseLongStringArray(int64_t& level, int64_t& ub) {
    Variable* d = ParseArrayArgument(level);
    if (!d)
        return nullptr;
    // All three conditions matter: the capacity is computed from a single upper bound and eight
    // characters for each integer element.
    if (d->isString || !d->isInteger || d->ndims != 1) {
        RaiseError(u"A long string must be a one dimensional integer array, e.g. DIM s%(32)");
        return nullptr;
    }
    ub = d->ub1;
    return d;
}

// The element at OPTION BASE holds the length and gives no room. DIM s%(32) has 32 further
// elements with base 0, so 256 characters; with base 1 it has 31, so 248. An array with just the
// length element has room for none.
int64_t LongStringCapacity(int64_t ub) {
    const int64_t elements = ub - OptionBase;
    return elements > 0 ? elements * 8 : 0;
}

// Returns 1 when the text was stored and 0 when it was refused. The room is checked before
// anything is touched, so text that is too long is refused whole, not cut.
int StoreLongString(int64_t level, std::u16string_view name, int64_t ub, std::u16string_view text) {
    if (int64_t(text.size()) > LongStringCapacity(ub)) {
        RaiseCapacity(name, ub);
        return 0;
    }
    if (level < 0 || level >= kScopeLevels)
        return 0;
    // The parentheses are part of the key under which arrays are kept, so they are put back on the
    // bare name.
    Text key(name);
    key += u"()";
    Variable* d = Scopes[level].variables.Find(key);
    const VarRef first = d ? ArrayElementAt(*d, OptionBase, 0, true) : VarRef();
    if (!first)
        return 1; // no room for anything, and the text is empty
    // The length goes into the number of the first element and the characters into its string
    // part. They must be changed together.
    first.SetNumber(double(text.size()));
    first.SetStr(text);
    return 1;
}

// LONGSTRING PRINT | APPEND | CLEAR | COPY | CONCAT | LCASE | UCASE | LEFT | RIGHT | MID
//   | LOAD | REPLACE | RESIZE | SETBYTE | TRIM | AES128 | BASE64 ...
void CmdLongstring(std::u16string_view text) {
    SetStatementText(text);
    const Text word = ParseIdentifier();
    if (word == u"PRINT") {
        LongstringPrint();
        return;
    }
    // These two have a different argument order, with keywords before the first array, so they
    // branch off before the target array is parsed.
    if (word == u"AES128" || word == u"BASE64") {
        CmdLongstringCipher(word);
        return;
    }
    static const Text kWords = u"|APPEND|CLEAR|COPY|CONCAT|LCASE|UCASE|LEFT|RIGHT|MID|LOAD|REPLACE|"
                               u"RESIZE|SETBYTE|TRIM|";
    // The bars around the word make the search match whole names: LEF is not found, although it
    // begins LEFT.
    if (word.empty() || kWords.find(u"|" + word + u"|") == Text::npos) {
        RaiseError(u"Unknown LONGSTRING command " + word);
        return;
    }
    LongString dest;
    // For every word left the first argument is the target array. Its current text is read as
    // well, since most of the commands start from it.
    if (!ParseLongString(dest))
        return;
    const int64_t length = int64_t(dest.text.size());
    Text result;
    // Nothing to do: result is still empty, and storing it below sets the length to 0.
    if (word == u"CLEAR") {
    } else if (word == u"LCASE" || word == u"UCASE") {
        result = MapCase(dest.text, word == u"UCASE");
    } else if (word == u"APPEND" || word == u"LOAD" || word == u"REPLACE") {
        if (!Expect(",", u"Expected ,"))
            return;
        int64_t nbr = 0;
        if (word == u"LOAD") {
            nbr = ReadInteger();
            if (ErrorPending || !Expect(",", u"Use LONGSTRING LOAD array%(), nbr, string$"))
                return;
        }
        const Text s = EvaluateString();
        if (ErrorPending)
            return;
        if (word == u"APPEND") {
            result = dest.text + s;
        } else if (word == u"LOAD") {
            // A count larger than the string takes the whole string, and one below 1 stores an
            // empty text.
            result = nbr < 1 ? Text() : s.substr(0, size_t(std::min<int64_t>(nbr, int64_t(s.size()))));
        } else {
            if (!Expect(",", u"Use LONGSTRING REPLACE array%(), string$, start"))
                return;
            const int64_t start = ReadInteger();
            if (ErrorPending)
                return;
            // length + 1 is allowed and puts the new text directly behind the old.
            if (start < 1 || start > length + 1) {
                RaiseError(u"LONGSTRING REPLACE: start " + DecimalText(start) +
                           u" is outside the long string");
                return;
            }
            result = dest.text.substr(0, size_t(start - 1)) + s;
            // The text overwrites as many characters as it is long. With ABCDEF, xy and start 3,
            // AB and xy are joined, resume is 4, and EF follows: ABxyEF. A replacement that runs
            // past the old end makes the long string longer, up to its room.
            const int64_t resume = start - 1 + int64_t(s.size());
            if (resume < length)
                result.append(dest.text, size_t(resume), Text::npos);
        }
    } else if (word == u"COPY" || word == u"CONCAT" || word == u"LEFT" || word == u"RIGHT" ||
               word == u"MID") {
        if (!Expect(",", u"Expected , and the source long string"))
            return;
        LongString src;
        if (!ParseLongString(src))
            return;
        const int64_t srcLength = int64_t(src.text.size());
        if (word == u"COPY") {
            result = src.text;
        } else if (word == u"CONCAT") {
            result = dest.text + src.text;
        } else if (word == u"LEFT" || word == u"RIGHT") {
            if (!Expect(",", u"Expected , and the number of characters"))
                return;
            // The clamp keeps the subtraction for RIGHT from going below 0; asking for more than
            // there is gives the whole source.
            const int64_t nbr = std::clamp<int64_t>(ReadInteger(), 0, srcLength);
            if (ErrorPending)
                return;
            result = word == u"LEFT" ? src.text.substr(0, size_t(nbr))
                                     : src.text.substr(size_t(srcLength - nbr));
        } else {
            if (!Expect(",", u"Expected , and the start"))
                return;
            const int64_t start = ReadInteger();
            if (ErrorPending)
                return;
            // Negative means up to the end of the source, which is also what applies when no count
            // is given.
            int64_t nbr = -1;
            if (AcceptToken(",")) {
                nbr = ReadInteger();
                if (ErrorPending)
                    return;
            }
            if (start < 1) {
                RaiseError(u"LONGSTRING MID: start must be 1 or more");
                return;
            }
            // A start behind the end is no error; it leaves the result empty.
            if (start <= srcLength)
                result = src.text.substr(size_t(start - 1),
                                         nbr < 0 ? Text::npos : size_t(std::min(nbr, srcLength)));
        }
    } else {
        // RESIZE, TRIM, SETBYTE
        if (!Expect(",", u"Expected ,"))
            return;
        int64_t nbr = ReadInteger();
        if (ErrorPending)
            return;
        if (word == u"SETBYTE") {
            if (!Expect(",", u"Use LONGSTRING SETBYTE array%(), nbr, data"))
                return;
            const int64_t data = ReadInteger();
            if (ErrorPending)
                return;
            // The end of the statement is checked here already, so a syntax error is reported
            // ahead of the range errors below.
            ExpectEndOfStatement();
            if (ErrorPending)
                return;
            // Bytes are numbered from OPTION BASE: with base 0, byte 0 is position 1; with base 1,
            // byte 1 is. The position must lie inside the present length, so SETBYTE cannot extend
            // the text.
            const int64_t position = nbr - OptionBase + 1;
            if (position < 1 || position > length) {
                RaiseError(u"LONGSTRING SETBYTE: byte " + DecimalText(nbr) +
                           u" is outside the long string");
                return;
            }
            if (data < 0 || data > 255) {
                RaiseError(u"LONGSTRING SETBYTE: data must be 0 to 255");
                return;
            }
            result = dest.text;
            result[size_t(position - 1)] = char16_t(data);
        } else {
            nbr = std::max<int64_t>(nbr, 0);
            if (word == u"TRIM") {
                // TRIM removes characters from the front. When nbr reaches the length, nothing is
                // left and result stays empty.
                if (nbr < length)
                    result = dest.text.substr(size_t(nbr));
            } else {
                // RESIZE: refused before the padded text is built.
                if (nbr > LongStringCapacity(dest.ub)) {
                    ExpectEndOfStatement();
                    RaiseCapacity(dest.name, dest.ub);
                    return;
                }
                result = dest.text;
                // A smaller size cuts the end off; a larger one adds characters with code 0, which
                // count towards the length.
                result.resize(size_t(nbr), char16_t(0));
            }
        }
    }
    // The target is written after this check, so a statement with something extra behind it
    // changes nothing.
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    StoreLongString(dest.level, dest.name, dest.ub, result);
}

// LONGSTRING AES128 ENCRYPT|DECRYPT CBC|ECB|CTR key, in%(), out%() [, iv]
// LONGSTRING BASE64 ENCODE|DECODE in%(), out%()
void CmdLongstringCipher(std::u16string_view word) {
    const bool aes = word == u"AES128";
    const char16_t* usage =
        aes ? u"Use LONGSTRING AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in%(), out%() [, iv]"
            : u"Use LONGSTRING BASE64 ENCODE | DECODE in%(), out%()";
    // Also stands for ENCODE in the BASE64 form; 0 is DECRYPT or DECODE.
    int encrypt = 0;
    Text mode;
    std::vector<uint8_t> key, iv;
    if (aes) {
        if (MatchKeyword("ENCRYPT"))
            encrypt = 1;
        else if (!MatchKeyword("DECRYPT")) {
            RaiseError(usage);
            return;
        }
        for (const char* m : {"CBC", "ECB", "CTR"})
            if (MatchKeyword(m)) {
                mode = Utf8ToText(m);
                break;
            }
        if (mode.empty()) {
            RaiseError(usage);
            return;
        }
        // The comma between the mode and the key may be left out.
        AcceptToken(",");
        if (!ParseByteSource(key) || !ExpectComma(usage))
            return;
    } else {
        if (MatchKeyword("ENCODE"))
            encrypt = 1;
        else if (!MatchKeyword("DECODE")) {
            RaiseError(usage);
            return;
        }
        AcceptToken(",");
    }
    LongString in, out;
    // Both arrays are parsed before the work starts, and the text of the first is already copied,
    // so the same array may be given for input and output.
    if (!ParseLongString(in) || !ExpectComma(usage) || !ParseLongString(out))
        return;
    int hasIv = 0;
    if (aes && AcceptToken(",")) {
        if (!ParseByteSource(iv))
            return;
        // Whether an iv was written is passed on separately from its bytes, because an empty list
        // alone would not show it.
        hasIv = 1;
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    const std::vector<uint8_t> input = TextToBytes(in.text);
    std::vector<uint8_t> output;
    if (aes) {
        if (!Aes128ByteLists(encrypt, mode, key, input, iv, hasIv, output))
            return;
    } else {
        Base64ListCodec(encrypt, input, output);
    }
    // The output array's old text is replaced. Its room is checked in the store, as the size of
    // the output is not known earlier.
    StoreLongString(out.level, out.name, out.ub, BytesToText(output));
}

void FuncLongString(std::u16string_view name, Value& result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    // Handled apart from the rest because BOUND takes any array, not just one that could be a long
    // string.
    if (name == u"BOUND") {
        // BOUND(array() [, n]): structure arrays first.
        if (!StructureArrayBound(result)) {
            int64_t level = 0;
            const Variable* d = ParseArrayArgument(level);
            if (!d)
                return;
            // Name and bounds are copied before n is evaluated, since n may itself use an array
            // argument and change LastArrayArgument, as in BOUND(a(), BOUND(b())).
            const Text array = LastArrayArgument;
            const int64_t ndims = d->ndims, ub1 = d->ub1, ub2 = d->ub2;
            int64_t n = 1;
            if (AcceptToken(",")) {
                n = ReadInteger();
                if (ErrorPending)
                    return;
            }
            // 0 asks for the lower bound, 1 and 2 for the upper bound of that dimension; 2 is
            // valid only for an array with two dimensions.
            if (n == 0)
                InitValue(result, double(OptionBase));
            else if (n == 1)
                InitValue(result, double(ub1));
            else if (n == 2 && ndims == 2)
                InitValue(result, double(ub2));
            else {
                RaiseError(array + u"() has no dimension " + DecimalText(n));
                return;
            }
        }
        Expect(")", u"Expected )");
        return;
    }
    LongString s;
    if (!ParseLongString(s))
        return;
    const int64_t length = int64_t(s.text.size());
    // The answer is built here and copied to result after the closing parenthesis has been
    // checked, so an error leaves result unchanged.
    Value out;
    if (name == u"LLEN") {
        InitValue(out, double(length));
    } else if (name == u"LGETBYTE") {
        if (!Expect(",", u"Use LGETBYTE(array%(), n)"))
            return;
        const int64_t n = ReadInteger();
        if (ErrorPending)
            return;
        // Same numbering as SETBYTE: with OPTION BASE 0 the first byte is 0, and position 1 - 1
        // indexes it in the text.
        const int64_t position = n - OptionBase + 1;
        if (position < 1 || position > length) {
            RaiseError(u"LGETBYTE: byte " + DecimalText(n) + u" is outside the long string");
            return;
        }
        InitValue(out, double(s.text[size_t(position - 1)]));
    } else if (name == u"LGETSTR$") {
        const char16_t* usage = u"Use LGETSTR$(array%(), start, length)";
        if (!Expect(",", usage))
            return;
        const int64_t start = ReadInteger();
        if (ErrorPending || !Expect(",", usage))
            return;
        const int64_t count = ReadInteger();
        if (ErrorPending)
            return;
        // The count is limited because the answer is an ordinary string. A start past the end is
        // accepted and gives an empty string.
        if (start < 1 || count < 0 || count > 255) {
            RaiseError(u"LGETSTR$: start must be 1 or more and length 0 to 255");
            return;
        }
        StringValue(out, start > length ? Text() : s.text.substr(size_t(start - 1), size_t(count)));
    } else if (name == u"LINSTR") {
        if (!Expect(",", u"Use LINSTR(array%(), search$ [, start])"))
            return;
        const Text search = EvaluateString();
        if (ErrorPending)
            return;
        int64_t start = 1;
        VarRef sizeVar;
        if (AcceptToken(",")) {
            // A start below 1 is moved to 1 instead of being refused.
            start = std::max<int64_t>(ReadInteger(), 1);
            if (ErrorPending)
                return;
            if (AcceptToken(",")) {
                sizeVar = ParseVariableRef();
                if (ErrorPending || !sizeVar)
                    return;
            }
        }
        // The presence of the fourth argument, not its value, turns the search into a regular
        // expression search. The variable receives the length of the match.
        if (sizeVar) {
            int64_t matchLength = 0;
            const int64_t at = start > length ? 0 : RegexFind(s.text, search, start, matchLength);
            if (ErrorPending)
                return;
            Value size;
            InitValue(size, double(matchLength));
            AssignVariable(sizeVar, size);
            if (ErrorPending)
                return;
            InitValue(out, double(at));
        } else if (search.empty() || start > length) {
            InitValue(out, 0);
        } else {
            const size_t at = s.text.find(search, size_t(start - 1));
            InitValue(out, at == Text::npos ? 0.0 : double(at + 1));
        }
    } else if (name == u"LCOMPARE") {
        if (!Expect(",", u"Use LCOMPARE(a%(), b%())"))
            return;
        LongString other;
        if (!ParseLongString(other))
            return;
        InitValue(out, double(CompareText(s.text, other.text)));
    } else if (name == u"LINPUT") {
        const char16_t* usage = u"Use LINPUT(array%(), fnbr, nbr)";
        if (!Expect(",", usage))
            return;
        const int file = CheckFileOpen();
        if (!file || !Expect(",", usage))
            return;
        const int64_t nbr = ReadInteger();
        if (ErrorPending)
            return;
        if (FileKind(file) != kFileDisk) {
            RaiseError(u"LINPUT only works with files");
            return;
        }
        // The bytes are read (consumed) even when they then do not fit: only one past
        // the room is kept, enough to raise the capacity message; the rest is passed
        // over a block at a time.
        const int64_t room = LongStringCapacity(s.ub) - length;
        // With room for 6 more characters and nbr 100, want is 7: one too many, so the store below
        // fails, yet no more than 7 bytes are held. When nbr fits, want is nbr itself.
        const int64_t want = std::min(nbr, room + 1);
        std::string bytes;
        if (want > 0 && !ReadFileBytes(file, want, bytes))
            return;
        // A first read that came back short has met the end of the file, so there is nothing left
        // to pass over.
        if (nbr > want && int64_t(bytes.size()) == want) {
            constexpr int64_t kBlock = 65536;
            std::string passed;
            for (int64_t left = nbr - want; left > 0; left -= kBlock) {
                if (!ReadFileBytes(file, std::min(left, kBlock), passed))
                    return;
                // A short block means the end of the file; without this test a huge nbr would go
                // on reading empty blocks.
                if (int64_t(passed.size()) < std::min(left, kBlock))
                    break;
            }
        }
        Text appended = s.text;
        // One character for each byte, so the length of the text grows by the number of bytes
        // read.
        appended += Latin1ToText(bytes);
        if (!StoreLongString(s.level, s.name, s.ub, appended))
            return;
        InitValue(out, double(bytes.size()));
    } else if (name == u"JSON$") {
        if (!Expect(",", u"Use JSON$(array%(), item$)"))
            return;
        const Text item = EvaluateString();
        if (ErrorPending)
            return;
        // JSON$ differs from the other functions here in that the text may hold a whole document
        // while the answer is cut to an ordinary string by JsonQuery.
        StringValue(out, JsonQuery(s.text, item));
    } else {
        RaiseError(u"That " + Text(name) + u" function is not simulated yet");
        return;
    }
    if (!Expect(")", u"Expected )"))
        return;
    result.type = out.type;
    result.number = out.number;
    result.integer = out.integer;
    result.text = std::move(out.text);
}

// LMID(array%(), p [, n]) = text$
void CmdLongMidAssign(std::u16string_view text) {
    SetStatementText(text);
    if (!Expect("(", u"Expected ("))
        return;
    LongString s;
    // Just the array is parsed here. Its text is fetched after the right side has been evaluated,
    // so a change the expression makes to the array is not overwritten with older text.
    if (!ParseLongStringArray(s.level, s.ub))
        return;
    s.name = LastArrayArgument;
    if (!Expect(",", u"Expected ,"))
        return;
    const int64_t p = ReadInteger();
    if (ErrorPending)
        return;
    // Stays -1 when the statement gives no length, which passes that fact on to SpliceSubstring.
    int64_t n = -1;
    if (AcceptToken(",")) {
        n = ReadInteger();
        if (ErrorPending)
            return;
    }
    if (!Expect(")", u"Expected )") || !Expect("=", u"Expected ="))
        return;
    Value value;
    EvaluateExpression(value);
    if (ErrorPending)
        return;
    ExpectEndOfStatement();
    if (ErrorPending || !ExpectString(value))
        return;
    // The new text is built apart from the array; if the splice fails, the statement ends with the
    // array unchanged.
    Text result;
    if (!SpliceSubstring(u"LMID", LongStringText(s.level, s.name), p, n, value.text, result))
        return;
    StoreLongString(s.level, s.name, s.ub, result);
}

} // namespace tav
