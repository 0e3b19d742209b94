/*
 * Runs CLEAR, RANDOMIZE and the ON ERROR forms, whose effect is on state shared by the whole
 * interpreter. CLEAR and RANDOMIZE are given their text, while ON ERROR reads on at the shared
 * parse cursor. Errors go out through RaiseError, and ErrorPending is tested after a number is
 * evaluated, so that a bad one changes nothing.
 */
#include "interpreter/simple_statements.h"

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/arrays.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"

#include <algorithm>
#include <climits>

namespace tav {

// CLEAR
void CmdClear(std::u16string_view rest) {
    SetStatementText(rest);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (CallDepth > 0) {
        RaiseError(u"CLEAR cannot be used inside a SUB or FUNCTION");
        return;
    }
    // Every FOR loop open at this level counts a global that is about to go.
    ForStackCount = 0;
    // Code that keeps a Variable pointer across an evaluation compares this count and looks its
    // target up again when it has moved, as RunCompiledAssignmentSlowly does.
    ++EntryDeletionCount;
    Scopes[0].variables.Clear();
    PrescannedGlobals.clear(); // a DIM after CLEAR declares anew
    ReleaseScopeCaches(0);
    StaticStore.Clear();
    VariablesListSignature.clear();
}

// RANDOMIZE [seed]
void CmdRandomize(std::u16string_view rest) {
    if (TrimSpaces(rest).empty()) {
        SeedRandomGenerator(uint64_t(NowMs()));
        return;
    }
    const double seed = EvaluateNumberText(rest);
    if (ErrorPending)
        return;
    SeedRandomGenerator(uint64_t(RoundToInt64(seed)));
}

// ON ERROR ABORT | IGNORE | SKIP [n] | CLEAR
void CmdOnError() {
    if (MatchKeyword("ABORT")) {
        OnErrorMode = 0;
        OnErrorSkipCount = 0;
    } else if (MatchKeyword("IGNORE")) {
        OnErrorMode = 1;
    } else if (MatchKeyword("SKIP")) {
        int64_t n = 1;
        if (!AtEndOfStatement()) {
            n = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
        }
        // Held to 0..INT32_MAX before the cast: SKIP -3 gives 0, and a count too large for an int
        // cannot wrap.
        OnErrorSkipCount = int(std::clamp<int64_t>(n, 0, INT32_MAX));
        OnErrorSkipArmed = 1;
        MmErrNo = 0;
        MmErrMsg.clear();
    } else if (MatchKeyword("CLEAR")) {
        MmErrNo = 0;
        MmErrMsg.clear();
    } else {
        RaiseError(u"Use ON ERROR ABORT, IGNORE, SKIP [n] or CLEAR");
        return;
    }
    ExpectEndOfStatement();
}

} // namespace tav
