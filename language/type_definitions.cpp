/*
 * Builds the StructTypes table from the program's TYPE blocks and skips those blocks at run time.
 * DefineType checks the TYPE line, enters the type, then has ParseMemberLine read each line of the
 * block into a list that it checks and appends. The parser works on the shared statement text and
 * raises ordinary errors; DefineType catches these, clears them and reports them against the
 * program line at fault. CmdType relies on the line links to find the end of the block.
 */
#include "language/type_definitions.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/calls.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"

namespace tav {

namespace {

// The name at the cursor, upper case, with the text as it was written.
Text ReadName(Text &written) {
    // Blanks are skipped before the start is noted, so they don't get into written. ParsePosition
    // counts from 1: for "  Point" start is 3 and the position afterwards is 8, so substr(2, 5)
    // gives "Point".
    SkipBlanks();
    const int64_t start = ParsePosition;
    Text name = ParseIdentifier();
    written = StatementText.substr(size_t(start - 1), size_t(ParsePosition - start));
    return name;
}

// One member line: names with optional bounds, AS and the type shared by all of them.
// Errors are raised; the members go into list.
void ParseMemberLine(const Text &typeName, std::vector<StructMember> &list) {
    for (;;) {
        StructMember m;
        m.name = ReadName(m.writtenName);
        if (m.name.empty()) {
            RaiseError(u"Member name expected, e.g. x AS INTEGER");
            return;
        }
        if (AcceptToken("(")) {
            m.ndims = 1;
            m.ub1 = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
            if (AcceptToken(",")) {
                m.ndims = 2;
                m.ub2 = RoundToInt64(EvaluateNumber());
                if (ErrorPending)
                    return;
            }
            if (!AcceptToken(")")) {
                RaiseError(u"Expected )");
                return;
            }
        }
        // The member goes in without its type, which is not known until AS has been read; the loop
        // at the end fills it in.
        list.push_back(std::move(m));
        if (!AcceptToken(","))
            break;
    }
    if (!MatchKeyword("AS")) {
        RaiseError(u"Expected AS, e.g. x AS INTEGER");
        return;
    }
    // All three flags left false mean FLOAT, which is why that branch below is empty.
    bool isString = false, isInteger = false, isStruct = false;
    int64_t length = 255;
    Text structType;
    if (MatchKeyword("INTEGER")) {
        isInteger = true;
    } else if (MatchKeyword("FLOAT")) {
    } else if (MatchKeyword("STRING")) {
        isString = true;
        if (MatchKeyword("LENGTH")) {
            length = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
            // The length has to fit the single length byte that a string has in the structure's
            // byte image.
            if (length < 1 || length > 255) {
                RaiseError(u"STRING LENGTH must be 1 to 255");
                return;
            }
        }
    } else {
        structType = ParseIdentifier();
        // Must come before the table lookup: DefineType has already entered this type under its
        // own name, so Contains would find it.
        if (!structType.empty() && structType == typeName) {
            RaiseError(u"A TYPE can't contain itself");
            return;
        }
        // A nested type has to be in the table already, so types can't contain each other in a
        // circle.
        if (structType.empty() || !StructTypes.Contains(structType)) {
            RaiseError(u"Structure type not found (a TYPE used inside another must be defined "
                       u"first)");
            return;
        }
        isStruct = true;
    }
    ExpectEndOfStatement();
    // For "x, y(3) AS FLOAT" both members get the same type, while each keeps the name and bounds
    // read for it.
    for (StructMember &m : list) {
        m.isString = isString;
        m.isInteger = isInteger;
        m.isStruct = isStruct;
        m.structType = structType;
        m.length = length;
    }
}

} // namespace

// TYPE name / member [, member ...] AS type / ... / END TYPE
int DefineType(int typeLine, int endLine) {
    // An error left over from earlier would otherwise be taken for a fault in this TYPE line by
    // the ErrorPending test below.
    ClearError();
    SetStatementText(ProgramLines[size_t(typeLine)].text);
    ParseIdentifier(); // TYPE
    Text written;
    const Text name = ReadName(written);
    ExpectEndOfStatement();
    if (name.empty() || ErrorPending) {
        ClearError();
        ReportLineError(typeLine, u"Use TYPE name (then the members, then END TYPE)");
        return 0;
    }
    if (StructTypes.Contains(name)) {
        ReportLineError(typeLine, u"TYPE " + written + u" is defined twice");
        return 0;
    }
    // Tested before the insertion, so the 32nd type is accepted and the 33th refused.
    if (StructTypes.Size() >= size_t(kMaxStructTypes)) {
        ReportLineError(typeLine, u"Too many TYPEs (32 at most)");
        return 0;
    }
    StructType &type = StructTypes.Insert(name);
    type.writtenName = written;
    type.members.clear();
    // Bounds and lengths are expressions; they must not run the program's FUNCTIONs
    // before the program starts.
    const int blockedBefore = UserFunctionsBlocked;
    // Each way out of the loop below must put the old value back before it returns; a new early
    // return has to do the same.
    UserFunctionsBlocked = 1;
    for (int i = typeLine + 1; i < endLine; ++i) {
        SetStatementText(ProgramLines[size_t(i)].text);
        std::vector<StructMember> list;
        ParseMemberLine(name, list);
        if (ErrorPending) {
            // Copied before the error is cleared, because the text is still needed for the report
            // on line i.
            const Text message = ErrorMessage;
            ClearError();
            UserFunctionsBlocked = blockedBefore;
            ReportLineError(i, message);
            return 0;
        }
        for (StructMember &m : list) {
            for (const StructMember &old : type.members) {
                // Names are compared in upper case with their suffix, so x and X clash but x and
                // x$ don't. Members are appended one at a time, so a repeat within one line is
                // found too.
                if (old.name == m.name) {
                    UserFunctionsBlocked = blockedBefore;
                    ReportLineError(i, u"Member " + m.writtenName + u" is in TYPE " + written +
                                           u" twice");
                    return 0;
                }
            }
            if (type.members.size() >= size_t(kMaxStructMembers)) {
                UserFunctionsBlocked = blockedBefore;
                ReportLineError(i, u"Too many members in TYPE " + written + u" (16 at most)");
                return 0;
            }
            type.members.push_back(std::move(m));
        }
    }
    UserFunctionsBlocked = blockedBefore;
    if (type.members.empty()) {
        ReportLineError(typeLine, u"TYPE " + written + u" has no members");
        return 0;
    }
    return 1;
}

// TYPE name: the block was read when the program was linked, so it is stepped over.
void CmdType(std::u16string_view) {
    if (!CommandBoxActive && CurrentLine >= 1 && CurrentLine <= ProgramLineCount &&
        ProgramLines[size_t(CurrentLine)].link > CurrentLine) {
        NextLine = ProgramLines[size_t(CurrentLine)].link + 1;
        return;
    }
    RaiseError(u"TYPE can only be used in a program (TYPE name ... END TYPE)");
}

} // namespace tav
