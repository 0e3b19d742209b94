' The square wave, assembled line by line and listed; then the wrap addresses.
PRINT PIO(.WRAP)
PIO ASSEMBLE 0, ".program squarewave"
PIO ASSEMBLE 0, "set pindirs, 1"
PIO ASSEMBLE 0, "again:"
PIO ASSEMBLE 0, "set pins, 1 [1]"
PIO ASSEMBLE 0, "set pins, 0"
PIO ASSEMBLE 0, "jmp again"
PIO ASSEMBLE 0, ".end list"
PRINT PIO(.WRAP); PIO(.WRAP TARGET); PIO(NEXT LINE)
' A wrap target and wrap of their own, from line 8, in capitals with comments.
PIO ASSEMBLE 1, ".program Blink ; comment"
PIO ASSEMBLE 1, ".line 8"
PIO ASSEMBLE 1, "  SET X, 3   // three"
PIO ASSEMBLE 1, ".wrap target"
PIO ASSEMBLE 1, "Loop: JMP X-- Loop"
PIO ASSEMBLE 1, ".wrap"
PIO ASSEMBLE 1, "nop"
PIO ASSEMBLE 1, ".END LIST"
PRINT PIO(.WRAP); PIO(.WRAP TARGET); PIO(.LINE)
ON ERROR SKIP
PIO ASSEMBLE 0, "nop"
PRINT MM.ERRMSG$
