#include "interpreter/statement_cache.h"

#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"

#include <memory>
#include <vector>

namespace tav {

namespace {

// The entries of one statement of the table, made in the epoch they belong to: a
// statement whose epoch is old has none (they are dropped on first sight).
struct StatementSites {
    uint64_t epoch = 0;
    std::vector<StatementSite> sites;
};

std::vector<StatementSites> Sites; // by statement index

// NAME = expression, or NAME(i [, j]) = expression, with the expressions compiled.
struct CompiledAssignment {
    Text name; // upper case, suffix included
    uint64_t hash = 0;
    RememberedLookup lookup;
    int expression = -1;
    NumberProgram* program = nullptr; // the expression's steps, when it has them
    bool isElement = false;
    CompiledElement element; // its indexes are compiled expressions
};
// Each in a block of its own, so that an assignment being run stays where it is while
// the statements of a FUNCTION in its expressions compile assignments of their own.
using AssignmentList = std::vector<std::unique_ptr<CompiledAssignment>>;
AssignmentList Assignments;

struct PlainName {
    Text name; // upper case
    uint64_t hash = 0;
    RememberedLookup lookup;
};
std::vector<PlainName> PlainNames;

constexpr uint8_t kAssignmentTries = 4; // runs before the expression has been compiled

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The shape NAME = expression that CmdLet reads as a plain scalar assignment: the name's
// length and where the expression starts, or 0 when the text has another shape (an
// array element, TIMER = n, anything else).
size_t PlainAssignmentShape(std::u16string_view t, size_t& nameStart, size_t& expression) {
    size_t p = 0;
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    if (p >= t.size() || !IsNameStartChar(t[p]))
        return 0;
    nameStart = p;
    size_t e = p + 1;
    while (e < t.size() && IsNameChar(t[e]))
        ++e;
    // TIMER followed by anything but a name character is the TIMER statement's to read.
    if (e - p == 5 && UpperAscii(t[p]) == u'T' && UpperAscii(t[p + 1]) == u'I' &&
        UpperAscii(t[p + 2]) == u'M' && UpperAscii(t[p + 3]) == u'E' && UpperAscii(t[p + 4]) == u'R')
        return 0;
    if (e < t.size() && IsTypeSuffixChar(t[e]))
        ++e;
    size_t q = e;
    while (q < t.size() && IsBlank(t[q]))
        ++q;
    if (q >= t.size() || t[q] != u'=')
        return 0;
    expression = q + 1;
    return e - p;
}

enum class Shape { Other, NotCompiled, Compiled };

// The shape NAME(i [, j]) = expression that CmdLet reads as an element assignment, each
// index and the expression compiled at the places where the text path evaluates them
// (just after "(", "," and "=").
Shape ElementAssignmentShape(std::u16string_view t, int offset, CompiledAssignment& a) {
    size_t p = 0;
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    if (p >= t.size() || !IsNameStartChar(t[p]))
        return Shape::Other;
    const size_t nameStart = p;
    while (p < t.size() && IsNameChar(t[p]))
        ++p;
    if (p < t.size() && IsTypeSuffixChar(t[p]))
        ++p;
    const std::u16string_view name = t.substr(nameStart, p - nameStart);
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    if (p >= t.size() || t[p] != u'(')
        return Shape::Other;
    ++p;
    int32_t indexes[2] = {-1, -1};
    int count = 0;
    for (;;) {
        const int e = CompiledExpressionAt(offset + int(p));
        if (e < 0)
            return Shape::NotCompiled;
        indexes[count++] = e;
        p += size_t(CompiledExpressionLength(e));
        while (p < t.size() && IsBlank(t[p]))
            ++p;
        if (p < t.size() && t[p] == u',' && count == 1) {
            ++p;
            continue;
        }
        if (p >= t.size() || t[p] != u')')
            return Shape::Other;
        ++p;
        break;
    }
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    if (p >= t.size() || t[p] != u'=')
        return Shape::Other;
    ++p;
    const int e = CompiledExpressionAt(offset + int(p));
    if (e < 0)
        return Shape::NotCompiled;
    // Nothing may follow the expression but blanks (else the text's own error).
    for (p += size_t(CompiledExpressionLength(e)); p < t.size(); ++p)
        if (!IsBlank(t[p]))
            return Shape::Other;
    a.isElement = true;
    a.element = MakeCompiledElement(name, indexes, count);
    a.expression = e;
    return Shape::Compiled;
}

// Assignments being run, and the assignments dropped while one ran (a FUNCTION in it
// ran statements that loaded the statement table again, e.g. a live edit while paused
// inside it): kept until it ends, so the running one stays valid.
int AssignmentsRunning = 0;
std::vector<AssignmentList> RetiredAssignments;

struct RunningAssignment {
    RunningAssignment() { ++AssignmentsRunning; }
    ~RunningAssignment() {
        if (--AssignmentsRunning == 0 && !RetiredAssignments.empty())
            RetiredAssignments.clear();
    }
    RunningAssignment(const RunningAssignment&) = delete;
    RunningAssignment& operator=(const RunningAssignment&) = delete;
};

} // namespace

void DropStatementCaches() {
    ++StatementCacheEpoch;
    for (int i = 0; i < ForStackCount; ++i)
        ForStack[i].nextName = -1; // a name site of the caches dropped
    if (AssignmentsRunning > 0)
        RetiredAssignments.push_back(std::move(Assignments));
    Assignments.clear();
    PlainNames.clear();
    DropCompiledExpressions();
    DropRoutineCaches();
}

int PlainNameSite(std::u16string_view text) {
    StatementSite* site = StatementSiteAt(StatementOffsetOfView(text), SiteKind::Name);
    if (!site)
        return -1;
    if (site->data < 0 && site->tries == 0) {
        site->tries = 1;
        size_t e = 0;
        if (!text.empty() && IsNameStartChar(text[0])) {
            e = 1;
            while (e < text.size() && IsNameChar(text[e]))
                ++e;
            if (e < text.size() && IsTypeSuffixChar(text[e]))
                ++e;
            for (size_t p = e; p < text.size(); ++p)
                if (!IsBlank(text[p]))
                    e = 0;
        }
        if (e > 0) {
            PlainName n;
            n.name = UpperText(text.substr(0, e));
            n.hash = NameHash(n.name);
            PlainNames.push_back(std::move(n));
            site->data = int32_t(PlainNames.size() - 1);
        }
    }
    return site->data;
}

Variable* PlainNameVariable(int index) {
    PlainName& n = PlainNames[size_t(index)];
    if (Variable* v = FindVariableRemembered(n.name, n.hash, n.lookup))
        return v;
    return FindOrCreateScalar(n.name, n.hash);
}

bool RunCompiledAssignment(std::u16string_view text) {
    const int offset = StatementOffsetOfView(text);
    StatementSite* site = StatementSiteAt(offset, SiteKind::Assignment);
    if (!site || StructuresInUse())
        return false;
    if (site->data < 0) {
        if (site->tries >= kAssignmentTries)
            return false;
        size_t nameStart = 0, expression = 0;
        const size_t n = PlainAssignmentShape(text, nameStart, expression);
        if (n == 0) {
            CompiledAssignment a;
            const Shape shape = ElementAssignmentShape(text, offset, a);
            site = StatementSiteAt(offset, SiteKind::Assignment);
            if (shape == Shape::Other)
                site->tries = kAssignmentTries;
            if (shape != Shape::Compiled)
                return false;
            Assignments.push_back(std::make_unique<CompiledAssignment>(std::move(a)));
            site->data = int32_t(Assignments.size() - 1);
            RunCompiledAssignmentAt(site->data);
            return true;
        }
        const int e = CompiledExpressionAt(offset + int(expression));
        // A run before the expression's first reading has ended (a recursive FUNCTION in
        // it) is no try.
        if (e < 0 && CompiledExpressionPending(offset + int(expression)))
            return false;
        site = StatementSiteAt(offset, SiteKind::Assignment); // the list may have moved
        ++site->tries;
        if (e < 0)
            return false;
        // Nothing may follow the expression but blanks (else the text's own error).
        for (size_t p = expression + size_t(CompiledExpressionLength(e)); p < text.size(); ++p)
            if (!IsBlank(text[p]))
                return false;
        site = StatementSiteAt(offset, SiteKind::Assignment);
        CompiledAssignment a;
        a.name = UpperText(text.substr(nameStart, n));
        a.hash = NameHash(a.name);
        a.expression = e;
        a.program = NumberProgramOf(e);
        Assignments.push_back(std::make_unique<CompiledAssignment>(std::move(a)));
        site->data = int32_t(Assignments.size() - 1);
    }
    RunCompiledAssignmentAt(site->data);
    return true;
}

int CompiledAssignmentOf(std::u16string_view text) {
    StatementSite* site = StatementSiteAt(StatementOffsetOfView(text), SiteKind::Assignment);
    return site ? site->data : -1;
}

namespace {

// A number stored in a scalar as AssignNumber (a float, kind 1) or AssignVariable (an
// integer in i, kind 2) stores it, with their errors.
inline void StoreNumber(Variable& target, int kind, double x, int64_t i) {
    if (target.isConstant || target.isString) {
        AssignNumber(target, x);
        return;
    }
    if (kind == 1) {
        if (!target.isInteger) {
            target.number = x;
            return;
        }
        i = RoundToInt64(x);
    }
    target.number = double(i);
    if (target.isInteger)
        target.integer = i;
}

// RunCompiledAssignmentAt for an element, an expression that is not of numbers only, a
// target not made yet, or a name in the expression that holds no number now.
[[gnu::noinline]] void RunCompiledAssignmentSlowly(CompiledAssignment& a) {
    RunningAssignment running;
    if (a.isElement) {
        RunCompiledElementAssignment(a.element, a.expression);
        return;
    }
    // As CmdLet: the target first (made when missing), then the value, then the target
    // found again when the expression deleted entries (a FUNCTION that ran ERASE). The
    // entry stays valid while it runs, even when the expression's statements drop the
    // caches (see RunningAssignment).
    const uint64_t deletions = EntryDeletionCount;
    Variable* target = FindVariableRemembered(a.name, a.hash, a.lookup);
    if (!target)
        target = FindOrCreateScalar(a.name, a.hash);
    if (!target)
        return;
    AssignValueLease lease;
    Value& value = *lease.value;
    // A string is read where it is (see ReplayCompiledText), a number without a Value.
    const bool toText = target->isString;
    std::u16string_view text;
    double number = 0;
    const bool read = toText ? ReplayCompiledText(a.expression, text, value)
                             : ReplayCompiledNumber(a.expression, number, value);
    if (ErrorPending)
        return;
    if (EntryDeletionCount != deletions) {
        target = FindOrCreateScalar(a.name, a.hash);
        if (!target)
            return;
    }
    if (!read)
        AssignVariable(*target, value);
    else if (toText)
        AssignText(*target, text, value);
    else
        AssignNumber(*target, number);
}

} // namespace

namespace {

// RunCompiledAssignmentAt for an element.
[[gnu::noinline]] void RunElementAssignment(CompiledAssignment& a) {
    RunningAssignment running;
    RunCompiledElementAssignment(a.element, a.expression);
}

// RunCompiledAssignmentAt for a scalar when its quick way is closed: the target to be
// looked up (or made), a constant or a string, or a value that is not of numbers only.
[[gnu::noinline]] void RunCompiledAssignmentFully(CompiledAssignment& a) {
    // An expression of numbers only into a scalar that exists: no FUNCTION can run, no
    // entry be deleted, no value be needed.
    if (a.program) {
        if (Variable* target = FindVariableRemembered(a.name, a.hash, a.lookup)) {
            double x;
            int64_t i;
            const int kind = RunNumberProgram(*a.program, x, i);
            if (kind > 0)
                StoreNumber(*target, kind, x, i);
            if (kind >= 0)
                return;
        }
    }
    RunCompiledAssignmentSlowly(a);
}

} // namespace

void RunCompiledAssignmentAt(int index) {
    CompiledAssignment& a = *Assignments[size_t(index)];
    // The usual X = expression of numbers into a float or integer found before at this
    // level: as RunCompiledAssignmentFully, without the look-up or the target's checks.
    if (!a.program)
        return a.isElement ? RunElementAssignment(a) : RunCompiledAssignmentFully(a);
    const RememberedLookup::Entry& e = a.lookup.entries[CallDepth & (RememberedLookup::kLevels - 1)];
    Variable* const target = e.variable;
    if (target && LookupHolds(e.levelKey, e.changes) && !target->isConstant && !target->isString) {
        double x;
        int64_t i;
        const int kind = RunNumberProgram(*a.program, x, i);
        if (kind == 1 && !target->isInteger) {
            target->number = x;
            return;
        }
        if (kind > 0) {
            StoreNumber(*target, kind, x, i);
            return;
        }
        if (kind == 0)
            return;
    }
    RunCompiledAssignmentFully(a);
}

int StatementOffsetOfView(std::u16string_view text) {
    if (CurrentLine < 1 || CurrentLine > ProgramLineCount)
        return -1;
    const Text& line = ProgramLines[size_t(CurrentLine)].text;
    const char16_t* base = line.data();
    if (text.data() < base || text.data() + text.size() > base + line.size())
        return -1;
    return int(text.data() - base);
}

int StatementOffsetOf(int64_t p) {
    if (!StatementSource)
        return -1;
    const int start = StatementOffsetOfView(std::u16string_view(StatementSource, size_t(StatementLength)));
    return start < 0 ? -1 : start + int(p - 1);
}

StatementSite* StatementSiteAt(int offset, SiteKind kind) {
    if (offset < 0)
        return nullptr;
    const size_t index = size_t(CurrentLine);
    if (Sites.size() <= index)
        Sites.resize(size_t(ProgramLineCount) + 1);
    StatementSites& s = Sites[index];
    if (s.epoch != StatementCacheEpoch) {
        s.sites.clear();
        s.epoch = StatementCacheEpoch;
    }
    for (StatementSite& site : s.sites)
        if (site.offset == offset && site.kind == kind)
            return &site;
    StatementSite& site = s.sites.emplace_back();
    site.offset = offset;
    site.kind = kind;
    return &site;
}

} // namespace tav
