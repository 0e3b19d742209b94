// Runs one statement the way the executor runs it inside a program and gives the
// message it raised ("" when it went through), leaving no error pending.
#pragma once
#include "core/parse_state.h"
#include "core/text.h"
#include "interpreter/executor.h"

#include <string_view>

namespace tav::test {

inline Text StatementMessage(std::u16string_view statement) {
    ClearError();
    ExecuteStatement(statement);
    Text message = ErrorPending ? ErrorMessage : Text();
    ClearError();
    return message;
}

} // namespace tav::test
