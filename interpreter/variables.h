// Variables and scopes: 65 levels of name-keyed maps (level 0 the globals, 1 to 64 the
// open SUB, FUNCTION and interrupt activations), declaration (DIM, LOCAL, CONST,
// STATIC), assignment and constants, the STATIC store, the copy-back of by-reference
// arguments, and the variables listing.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

constexpr int kMaxCallDepth = 64;
constexpr int kScopeLevels = kMaxCallDepth + 1;

extern Scope Scopes[kScopeLevels];
extern int64_t CallDepth; // level of the running routine, 0 when none
// Per level: changes each time the level is emptied (a routine entered or left), so a
// device that keeps a routine's array can tell that routine's activation has ended.
inline int64_t ScopeActivation[kScopeLevels] = {};
inline int64_t ScopeActivations = 0; // the last value given to ScopeActivation
// Per scope level: a generation number that changes whenever entries of the level may
// have gone (a routine entered or left, ERASE, REDIM, CLEAR...), so an element access
// that evaluated a FUNCTION in its indexes can tell it must find its array again.
extern int64_t ScopeGenerations[kScopeLevels];
extern int64_t CacheGenerationCounter;
// Per level: the routine that last ran there (0 none). A remembered name lookup holds for
// the routine it was made under: code reached by GOSUB from two routines must not find the
// first one's variables, which its level may still keep put aside for its next call, while
// a routine that takes its level back (the same records at the same addresses) finds its
// names where they were.
inline uint64_t LevelOccupant[kScopeLevels] = {};
// The call level and the routine running there in one number, LevelOccupant[CallDepth] << 7
// | CallDepth: what a remembered lookup is made under. Kept by SetCallDepth.
inline uint64_t RunningLevelKey = 0;
constexpr uint64_t kNoLevelKey = ~uint64_t(0); // a lookup never made
static_assert(kScopeLevels <= 128, "a level number fits the low 7 bits of a level key");
// CallDepth changes only here (after the level's occupant is set).
inline void SetCallDepth(int64_t level) {
    CallDepth = level;
    RunningLevelKey = LevelOccupant[level] << 7 | uint64_t(level);
}

// Settings decided by OPTION; all three return to 0 at the start of every run.
extern int64_t OptionDefault;  // 0 FLOAT, 1 INTEGER, 2 STRING
extern int64_t OptionExplicit; // 1 when every variable must be declared
extern int64_t OptionBase;     // lowest index of every array dimension, 0 or 1
extern int64_t OptionAngleDegrees; // 1 after OPTION ANGLE DEGREES: the trig functions work in degrees

// ROUTINE|KEY -> the STATIC variable kept between calls.
extern VariableMap StaticStore;

// ---- Lookup: the current level, then level 0, never the levels between ----
int64_t FindVariableScope(std::u16string_view key);
Variable* FindVariable(std::u16string_view key);
// The same with the key's NameHash already computed (the evaluator's hot path).
Variable* FindVariable(std::u16string_view key, uint64_t hash);
// FindVariable remembered for one place of the program: valid while no scope map has
// gained or lost an entry (NameMapChanges) and the call level and the routine running
// there (LevelOccupant) are the same. A few call levels are remembered at once, so a
// recursive routine finds its names again at each level it returns to.
struct RememberedLookup {
    static constexpr int kLevels = 8; // a power of two
    struct Entry {
        Variable* variable = nullptr;
        uint64_t levelKey = kNoLevelKey;
        uint64_t changes = 0;
    };
    Entry entries[kLevels];
};
// Whether a lookup made under levelKey (RunningLevelKey) with changes counted still holds.
[[gnu::always_inline]] inline bool LookupHolds(uint64_t levelKey, uint64_t changes) {
    return changes == NameMapChanges && levelKey == RunningLevelKey;
}
[[gnu::always_inline]] inline Variable* FindVariableRemembered(std::u16string_view key, uint64_t hash,
                                        RememberedLookup& r) {
    RememberedLookup::Entry& e = r.entries[CallDepth & (RememberedLookup::kLevels - 1)];
    if (!LookupHolds(e.levelKey, e.changes)) {
        e.variable = FindVariable(key, hash);
        e.levelKey = RunningLevelKey;
        e.changes = NameMapChanges;
    }
    return e.variable;
}
Variable* FindVariableAt(int64_t level, std::u16string_view key);

// ---- Types and declaration ----
void TypeFromName(std::u16string_view name, bool& isString, bool& isInteger);
// AS INTEGER / FLOAT / STRING when AS follows; 1 when fine (also without AS).
int ParseAsType(bool& isString, bool& isInteger);
// Adds key at level; a duplicate (unless prescanned) or a built-in function name
// raises an error and gives nullptr.
Variable* DeclareVariable(int64_t level, std::u16string_view key, bool isString, bool isInteger);
// The error DeclareVariable raises for key at a level above 0 (empty when none): a key
// the level holds already, or the name of a built-in function.
Text DeclarationRefusal(std::u16string_view key, bool levelHoldsKey);
// Whether a declaration of key at level by the statement running now is the library's
// own declaration of a global the run kept (KeptGlobals): the declaration then leaves the
// global as it is, and declares nothing. True once for each such global.
bool TakeKeptLibraryDeclaration(int64_t level, std::u16string_view key);

// Reads one or two numbers after a "(" and the ")": the bounds of DIM, LOCAL and REDIM,
// or the indexes of an array element. ndims is 1 or 2 (b2 = 0 for one); false after an
// error. Each number is read by readNumber when given (else EvaluateNumber).
bool ReadArrayBounds(int64_t& ndims, int64_t& b1, int64_t& b2, double (*readNumber)() = nullptr);
// The most elements one array may hold: 1 GiB of numbers (8 bytes each; a string
// element takes 8 bytes and its characters), far beyond what a board program asks for,
// and still what a PC can give. DIM, LOCAL and REDIM refuse more.
constexpr int64_t kMaxArraySlots = int64_t(1) << 27;

// 1 when an array of these bounds has at most kMaxArraySlots elements, counted from
// OPTION BASE with checked arithmetic; else raises "Not enough memory for NAME(): ..."
// and gives 0. Empty or inverted bounds pass.
bool ArraySizeFits(std::u16string_view name, int64_t ndims, int64_t b1, int64_t b2);

// ---- Reading and writing ----
void AssignVariable(Variable& variable, const Value& value);
void AssignNumber(Variable& variable, double x);
// AssignVariable with a string's text, which may be a part of the variable's own;
// scratch's text, when the text is all of it, is taken over rather than copied (scratch
// then holds what the variable held).
void AssignText(Variable& variable, std::u16string_view text, Value& scratch);
// The same for a scalar or an array element.
void AssignVariable(const VarRef& ref, const Value& value);
void AssignNumber(const VarRef& ref, double x);
// key names a scalar (created with the given type when missing) or an element NAME(i) or
// NAME(i,j) of an array of that level (nothing happens when the level has no such
// element).
void SetElementValue(int64_t level, std::u16string_view key, bool isString, bool isInteger,
                     const Value& value);
void GetElementValue(int64_t level, std::u16string_view key, int64_t type, Value& out);
void SetGlobalNumber(std::u16string_view key, double x);
// Copies a whole record, an array's elements included.
void CopyVariable(Variable& dst, const Variable& src);
// The variable named at the cursor, for statements that assign (created at level 0
// when missing and OPTION EXPLICIT is off).
VarRef ParseVariableRef();
// What ParseVariableRef gives for a plain name (no brackets) of that hash: the variable
// found, else (OPTION EXPLICIT off) a new one at level 0 typed by the name.
Variable* FindOrCreateScalar(std::u16string_view name, uint64_t hash);
// A float variable named by text (a statement writing its result into it).
VarRef ParseFloatVariable(std::u16string_view text);

// ---- Statements ----
// mode 0 DIM, 1 LOCAL, 2 CONST.
void DeclareVariables(std::u16string_view text, int mode);
void CmdStatic(std::u16string_view text);
// The variables listing: its text (each line ends with LF), and printing it on the console.
Text VariablesListingText();
void ListVariables();
Text FormatDeclarationLine(std::u16string_view key, const Variable& variable);

// ---- By-reference parameters ----
// One parameter bound by reference: at the return its value goes back to the caller's
// variable (an array parameter: every element it reached). The records found when the
// call was bound are used while no scope entry has been deleted since (ERASE, REDIM,
// CLEAR); otherwise, and for structure members, both sides are found again by key.
struct ReferenceBinding {
    // A key is read from a lasting text (a routine's parameter, a call's argument name)
    // when its pointer is set, else from the copy here: most calls copy no text.
    const Text* localName = nullptr;
    const Text* callerName = nullptr;
    Text localKey;  // NAME, NAME() for an array, or a structure member key
    int64_t callerLevel = 0;
    Text callerKey; // a variable, an element NAME(i[,j]), NAME() or a member key
    VarRef local;
    VarRef caller;
    uint64_t deletions = 0; // EntryDeletionCount when bound
    bool byKey = true;      // found by key at the return

    std::u16string_view LocalKey() const { return localName ? *localName : localKey; }
    std::u16string_view CallerKey() const { return callerName ? *callerName : callerKey; }
};
// The bindings of each level's activation, in parameter order (kept with the level's
// refList, which holds the same in text form for callers that build one). Emptying the
// list keeps its records, so binding the next call allocates nothing.
struct LevelBindings {
    std::vector<ReferenceBinding> items; // the first count are this activation's
    size_t count = 0;
    size_t made = 0; // items.size()

    bool Empty() const { return count == 0; }
    void Clear() { count = 0; }
    const ReferenceBinding* begin() const { return items.data(); }
    const ReferenceBinding* end() const { return items.data() + count; }
    // A new binding at the end as the last one there left it: its caller sets every field
    // but the keys' copies (and sets a key's pointer).
    [[gnu::always_inline]] ReferenceBinding& Append() {
        if (count == made)
            Grow();
        return items[count++];
    }
    // A new binding at the end: no keys, no records, byKey set.
    [[gnu::always_inline]] ReferenceBinding& Add() {
        ReferenceBinding& b = Append();
        b.localName = nullptr;
        b.callerName = nullptr;
        b.callerLevel = 0;
        b.local = VarRef();
        b.caller = VarRef();
        b.deletions = 0;
        b.byKey = true;
        return b;
    }

  private:
    [[gnu::noinline]] void Grow() {
        items.emplace_back();
        made = items.size();
    }
};
extern LevelBindings ScopeBindings[kScopeLevels];

// ---- At a routine's return, in this order, before the level is emptied ----
void CopyBackReferenceArguments(int64_t level);
void SaveStaticVariables(int64_t level);

// A level whose entries are exactly those its call bound is parked at the return instead
// of emptied, with the records of those entries, and taken back by the next call of the
// same routine at that level (owner tells them apart): the same names at the same
// addresses, so what was found in it while it ran is still right. Each level keeps a few
// routines' levels aside at once, so routines called in turn (a loop calling Move, then
// Draw) each find their own. A parked level reads as empty (it is not in Scopes) and
// never comes back under another owner.
//
// The last routine to return at a level is held in place instead: its entries stay in
// Scopes, and its next call there takes them as they stand, with nothing moved. The level
// is closed all the same: nothing looks at a level above CallDepth but the call that
// opens it, and any call but the holder's first puts the held level aside with the parked
// ones (SetAsideHeldLevel).
struct ParkedLevel {
    VariableMap variables;
    uint64_t owner = 0; // 0: nothing parked
    std::vector<Variable*> entries;
};
struct ParkedLevelSet {
    static constexpr int kSize = 4;
    ParkedLevel levels[kSize];
    int next = 0; // the one given up next when all are taken
    uint64_t held = 0; // the owner of the level held in place in Scopes, 0 none

    // The level owner parked, or nullptr.
    [[gnu::always_inline]] ParkedLevel* Find(uint64_t owner) {
        if (owner == 0)
            return nullptr;
        for (ParkedLevel& p : levels)
            if (p.owner == owner)
                return &p;
        return nullptr;
    }
};
extern ParkedLevelSet ParkedLevels[kScopeLevels];
// true, with the records in entries, when the level was parked by that owner; the level
// must be empty.
bool UnparkScopeLevel(int64_t level, uint64_t owner, std::vector<Variable*>& entries);
// The return's end of a level (1 to kMaxCallDepth): parked for owner with entries when
// owner is not 0 (in place when it is free: where the call took the level from), then
// emptied as ClearScopeLevel does.
void CloseScopeLevel(int64_t level, uint64_t owner, std::vector<Variable*>& entries,
                     ParkedLevel* place = nullptr);
// What ends a routine's activation at a level (1 to kMaxCallDepth) that holds no STATIC
// names and no by-reference list, besides its variables: a new activation and
// generation, no bindings.
[[gnu::always_inline]] inline void EndPlainActivation(int64_t level) {
    ScopeActivation[level] = ++ScopeActivations;
    ScopeBindings[level].Clear();
    ScopeGenerations[level] = ++CacheGenerationCounter;
}
// The same for any level: no STATIC names, no by-reference lists either.
[[gnu::always_inline]] inline void EndActivation(int64_t level) {
    Scope& scope = Scopes[level];
    if (!scope.staticNames.empty())
        scope.staticNames.clear();
    if (!scope.refList.empty())
        scope.refList.clear();
    EndPlainActivation(level);
}
// The return's end of a level (1 to kMaxCallDepth) held in place for owner: closed as
// CloseScopeLevel closes it, its entries left standing in Scopes.
[[gnu::always_inline]] inline void HoldScopeLevel(int64_t level, uint64_t owner) {
    ParkedLevels[level].held = owner;
    EndActivation(level);
}
// The level held in place (entries are its records) parked as CloseScopeLevel parks it,
// which leaves the level empty; nothing when none is held.
void SetAsideHeldLevel(int64_t level, std::vector<Variable*>& entries, ParkedLevel* place);

// Empties every level (level 0 too unless keepGlobals), starts new generations,
// and sets CallDepth and the three options back to 0. StaticStore is emptied.
void ResetVariables(bool keepGlobals);
// Empties one level (a level held in place too) and starts its new generation.
void ClearScopeLevel(int64_t level);
// Whether ClearScopeLevel would find nothing to empty at level (as the return that
// closed the level leaves it).
[[gnu::always_inline]] inline bool ScopeLevelEmpty(int64_t level) {
    if (level < 0 || level >= kScopeLevels)
        return true;
    const Scope& scope = Scopes[level];
    return scope.variables.Empty() && scope.staticNames.empty() && scope.refList.empty() &&
           ScopeBindings[level].Empty();
}

} // namespace tav
