/*
 * READ, RESTORE and indexed DATA access share one list of item texts and one position,
 * DataReadPointer. READ takes the item there and steps on, RESTORE moves the position, and the
 * indexed read leaves it alone. Items stay text until used: the statement parser is pointed at the
 * item, so the parse state of the running statement is saved first and put back afterwards.
 */
#include "language/read_restore.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/number_format.h"

namespace tav {

namespace {

// The value of one DATA item: an expression when it reads as one, else its own text.
void DataItemValue(std::u16string_view item, Value& value) {
    if (item.empty()) {
        StringValue(value, u"");
        return;
    }
    SavedParseState saved;
    SaveParseState(saved);
    SetStatementText(item);
    EvaluateExpression(value);
    // Leftover text counts as failure too: an item whose beginning evaluates but which does not
    // end there is taken whole as a string.
    if (ErrorPending || !AtEndOfStatement()) {
        // An unquoted word that is no valid expression reads as itself.
        ClearError();
        StringValue(value, item);
    }
    RestoreParseState(saved);
}

} // namespace

// READ variable [, variable ...]
void CmdRead(std::u16string_view text) {
    SetStatementText(text);
    for (;;) {
        VarRef target = ParseVariableRef();
        if (ErrorPending || !target)
            return;
        if (DataReadPointer >= DataItemCount) {
            RaiseError(u"No more DATA to READ");
            return;
        }
        const Text item(TrimSpaces(DataItems[size_t(DataReadPointer)]));
        // The item counts as read before its value is checked, so a READ that stops on a type
        // mismatch has still moved past it.
        ++DataReadPointer;
        Value value;
        if (target.IsString() && !item.empty() && item[0] != u'"')
            StringValue(value, item); // unquoted text read into a string is the text itself
        else
            DataItemValue(item, value);
        if (target.IsString() && value.IsNumber()) {
            StringValue(value, NumberValueToText(value));
        } else if (!target.IsString() && value.IsString()) {
            RaiseError(u"READ: \"" + value.text + u"\" is not a number");
            return;
        }
        AssignVariable(target, value);
        if (ErrorPending)
            return;
        if (!AcceptToken(","))
            break;
    }
    ExpectEndOfStatement();
}

// RESTORE [label or line number]
void CmdRestore(std::u16string_view text) {
    const Text name = UpperText(TrimSpaces(text));
    if (name.empty()) {
        DataReadPointer = 0;
        return;
    }
    const int* line = LabelMap.Find(name);
    if (!line) {
        RaiseError(u"RESTORE: label or line " + name + u" not found");
        return;
    }
    int pointer = 0;
    while (pointer < DataItemCount && DataItemLines[size_t(pointer)] < *line)
        ++pointer;
    DataReadPointer = pointer;
}

int64_t DataItemInteger(int64_t index) {
    if (index < 0 || index >= DataItemCount)
        return 0;
    SavedParseState saved;
    SaveParseState(saved);
    SetStatementText(TrimSpaces(DataItems[size_t(index)]));
    const double x = EvaluateNumber();
    RestoreParseState(saved);
    return RoundToInt64(x);
}

} // namespace tav
