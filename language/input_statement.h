// INPUT and LINE INPUT on the console. The interpreter never blocks: INPUT writes its
// prompt, remembers what it has to fill and puts the run into the state of waiting
// for console input; the answer typed in the console's input field fills the
// variables when the user presses Enter.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// The one console INPUT that may be waiting.
extern Text InputVariables;        // the variable list, trimmed
extern int InputIsLine;            // 1 for LINE INPUT
extern Text InputPromptLine;       // the console line INPUT wrote (pending PRINT text + prompt)
extern int64_t InputPromptLineIndex; // that line's index in the console, -1 when unknown
extern int64_t InputRequestCount;    // console INPUTs started so far (tells one wait from the next)

// INPUT ["prompt" ;|,] var [, var ...]   (isLine 1: LINE INPUT ["prompt" ;|,] var$)
// A rest beginning with "#" is the file and COM port form.
void CmdInput(std::u16string_view rest, int isLine);
// INPUT # and LINE INPUT #: the next line of an open file or COM port; a COM port
// without a complete line makes the statement wait and try again.
void CmdInputFromFileOrCom(std::u16string_view rest, int isLine);
// LINE: 1 when rest begins with the word INPUT and the statement was run as LINE INPUT;
// 0 otherwise (the graphics LINE statement).
int CmdLineInput(std::u16string_view rest);
// The user pressed Enter in the console's input field.
void ConsoleInputEntered();

} // namespace tav
