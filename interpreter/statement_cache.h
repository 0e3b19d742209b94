// What the interpreter remembers about the statements of the statement table between
// two runs of them, so that a statement in a loop is not read from scratch every time:
// the shape of its expressions (literals converted, operators and names in order), the
// THEN and ELSE of a single-line IF, the parts of an inline statement list. The program
// never sees any of it: a cache entry is made only from a text that the evaluator has
// just read without an error, it answers only for that same text, and every entry is
// dropped whenever the statement table is loaded again (a run, a live edit, the command
// box's changes) or the meaning of names may change (blocks linked, a board chosen).
// The statement's text is still what runs: a syntax error is found where and when the
// text is read, and a statement that never ran successfully is never cached.
#pragma once
#include <cstdint>
#include <string_view>

namespace tav {

struct Variable;

// Every cache entry dropped (the statement table is about to change, or name kinds were
// forgotten), and the NEXT names the open FOR loops remember with them.
void DropStatementCaches();
// Counts the drops: whatever was remembered under an older value is stale (the
// executor's per-statement shortcuts compare it).
inline uint64_t StatementCacheEpoch = 1;

// What an entry of a statement holds.
enum class SiteKind : uint8_t {
    Expression, // a compiled expression (data: its index)
    Assignment, // NAME = expression (data: compiled assignment index)
    IfParts,    // single-line IF: data = THEN position, data2 = ELSE position (0 none)
    Name,       // one plain name (data: its remembered lookup; -1 with tries 1: not one)
    Label,      // a GOTO or GOSUB target (data: the statement index it names)
    SubCall,    // a SUB call statement (data: its record in calls.cpp)
};

struct StatementSite {
    int32_t offset = 0;   // where the text begins in the statement (0-based)
    SiteKind kind = SiteKind::Expression;
    uint8_t tries = 0;    // attempts to compile that failed
    int32_t data = -1;    // -1: not compiled (see tries)
    int32_t data2 = 0;
};

// The offset in the current statement of the table (CurrentLine) of the character at
// 1-based position p of the parse text, or -1 when the parse text is not a piece of that
// statement's text.
int StatementOffsetOf(int64_t p);
// The offset of a view that lies inside the current statement's text, else -1.
int StatementOffsetOfView(std::u16string_view text);

// The entry of this kind at that offset of the current statement, made empty when
// missing; nullptr when offset is -1. Valid until the next call.
StatementSite* StatementSiteAt(int offset, SiteKind kind);

// NAME = expression (LET's text, or a statement that starts with a name and "="): true
// when it ran from its compiled form, false when the text must be read.
bool RunCompiledAssignment(std::u16string_view text);
// The compiled form of the current statement's NAME = expression at text, once it has
// one (-1 before); RunCompiledAssignmentAt runs it as RunCompiledAssignment would.
int CompiledAssignmentOf(std::u16string_view text);
void RunCompiledAssignmentAt(int index);

// A piece of the current statement that is one plain name (a name and at most one type
// suffix, nothing else): the index of its remembered lookup, else -1.
int PlainNameSite(std::u16string_view text);
// What ParseVariableRef gives for that name: the variable found, else one made at level 0
// (nullptr after OPTION EXPLICIT's error).
Variable* PlainNameVariable(int index);

} // namespace tav
