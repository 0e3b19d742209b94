' A calculator that survives bad input: formulas from DATA are evaluated with EVAL
' under ON ERROR SKIP, a validating SUB raises its own errors, and ON ERROR IGNORE
' keeps a batch going. The last, unguarded error ends the program.
OPTION EXPLICIT
DIM f$, result, n% = 0, bad% = 0, i%
DIM table(4)

DO
  READ f$
  IF f$ = "END" THEN EXIT DO
  n% = n% + 1
  ON ERROR SKIP
  result = EVAL(f$)
  IF MM.ERRNO THEN
    bad% = bad% + 1
    PRINT f$; TAB(16); "-> error "; MM.ERRNO; ": "; MM.ERRMSG$
  ELSE
    PRINT f$; TAB(16); "->"; result
  ENDIF
LOOP
PRINT n%; " formulas,"; bad%; " failed"
ON ERROR CLEAR
PRINT "after CLEAR:"; MM.ERRNO; " ["; MM.ERRMSG$; "]"

' Validation with ERROR
DIM why$, age
FUNCTION AgeOK%(a)
  AgeOK% = 0
  IF a < 0 THEN
    why$ = "Age can't be negative: " + STR$(a)
  ELSEIF a > 150 THEN
    why$ = "Age " + STR$(a) + " is not believable"
  ELSE
    AgeOK% = 1
  ENDIF
END FUNCTION
FOR i% = 1 TO 3
  age = CHOICE(i% = 1, 42, CHOICE(i% = 2, -3, 200))
  ON ERROR SKIP
  IF NOT AgeOK%(age) THEN ERROR why$
  IF MM.ERRNO <> 0 THEN PRINT "Rejected: "; MM.ERRMSG$ ELSE PRINT "Age"; age; " accepted"
NEXT i%

' A batch under IGNORE: every failing statement is skipped and the run goes on
ON ERROR IGNORE
table(1) = 10
table(5) = 99
PRINT "index error:"; MM.ERRNO; " "; MM.ERRMSG$
table(2) = table(1) / 0
PRINT "divide:"; table(2); " "; MM.ERRMSG$
table(3) = SQR(-4)
PRINT "sqr:"; table(3); " "; MM.ERRMSG$
table(4) = VAL("12") + 1
PRINT "fine:"; table(4); " still"; MM.ERRNO
ON ERROR SKIP 2
ERROR "first"
ERROR "second"
PRINT "two skipped, last: "; MM.ERRMSG$
ON ERROR ABORT
PRINT "now unguarded"
PRINT MID$("abc", 0)
PRINT "never printed"

DATA "1 + 2 * 3", "(1 + 2) * 3", "2 ^ 10", "7 \ 2", "-7 MOD 3", "10 / 0"
DATA "SQR(2)", "LEN(" + CHR$(34) + "hello" + CHR$(34) + ")", "1 +", "&HFF AND &B1010"
DATA "nothing + 1", "PI * 2", "END"
