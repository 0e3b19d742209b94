' An RPN calculator driven by INKEY$: digits build a number, space pushes it,
' + - * / ^ work on the stack, Backspace deletes a digit, Enter shows the top,
' c clears and q quits.
OPTION EXPLICIT
DIM stack(9), sp% = 0, entry$ = "", k$, shown% = 0
PRINT "RPN ready"
DO
  k$ = INKEY$
  IF k$ = "" THEN CONTINUE DO
  SELECT CASE ASC(k$)
    CASE 48 TO 57, 46
      entry$ = entry$ + k$
    CASE 8
      IF LEN(entry$) THEN entry$ = LEFT$(entry$, LEN(entry$) - 1)
    CASE 32
      PushEntry
    CASE 13
      PushEntry
      IF sp% THEN PRINT "= "; STR$(stack(sp% - 1)) ELSE PRINT "(empty)"
      shown% = shown% + 1
    CASE ASC("+"), ASC("-"), ASC("*"), ASC("/"), ASC("^")
      PushEntry
      Operate k$
    CASE ASC("c")
      sp% = 0 : entry$ = ""
      PRINT "cleared"
    CASE ASC("q")
      EXIT DO
    CASE ELSE
      PRINT "? key"; ASC(k$)
  END SELECT
LOOP
PRINT "Results shown:"; shown%; ", left on the stack:"; sp%

SUB PushEntry
  IF entry$ = "" THEN EXIT SUB
  IF sp% > 9 THEN PRINT "stack full" : EXIT SUB
  stack(sp%) = VAL(entry$)
  sp% = sp% + 1
  entry$ = ""
END SUB

SUB Operate op$
  LOCAL a, b
  IF sp% < 2 THEN PRINT "need two numbers for "; op$ : EXIT SUB
  b = stack(sp% - 1) : a = stack(sp% - 2)
  sp% = sp% - 1
  SELECT CASE op$
    CASE "+" : stack(sp% - 1) = a + b
    CASE "-" : stack(sp% - 1) = a - b
    CASE "*" : stack(sp% - 1) = a * b
    CASE "/"
      IF b = 0 THEN
        PRINT "divide by zero"
        sp% = sp% + 1
      ELSE
        stack(sp% - 1) = a / b
      ENDIF
    CASE "^" : stack(sp% - 1) = a ^ b
  END SELECT
END SUB
