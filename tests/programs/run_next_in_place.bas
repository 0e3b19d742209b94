' A NEXT that names its loop, run many times: a variable the body changes, a float
' counting down, exact integers up to the largest one and down to the smallest, an
' integer with a fractional step, loops left by EXIT FOR and by GOTO, a loop in a SUB
' that calls itself, and ON ERROR SKIP counting plain statements.
FOR I = 1 TO 10
  IF I = 3 THEN I = 6
  PRINT I;
NEXT I
PRINT " /"; I
FOR X = 2 TO 0 STEP -0.5
  PRINT X;
NEXT X
PRINT " /"; X
FOR K% = 9223372036854775803 TO 9223372036854775807 STEP 2
  PRINT K%;
NEXT K%
PRINT " /"; K%
FOR K% = -9223372036854775805 TO -9223372036854775808 STEP -1
  PRINT K%;
NEXT K%
PRINT " /"; K%
FOR N% = 1 TO 4 STEP 1.5
  PRINT N%;
NEXT N%
PRINT " /"; N%
FOR J% = 10 TO 1 STEP -3
  PRINT J%;
NEXT J%
PRINT " /"; J%
FOR R = 1 TO 3
  FOR C = 1 TO 5
    IF C = R + 1 THEN EXIT FOR
    PRINT R * 10 + C;
  NEXT C
NEXT R
PRINT
T = 0
FOR R = 1 TO 3
  FOR C = 1 TO 5
    IF C > R THEN GOTO NextRow
    T = T + C
  NEXT C
NextRow: NEXT R
PRINT T
Walk 1
PRINT
ON ERROR SKIP 3
A = 1
B = 2
ERROR "skipped"
PRINT MM.ERRNO; " "; MM.ERRMSG$
ON ERROR SKIP 2
A = 1
B = 2
ERROR "too far"
PRINT "never"
END

SUB Walk(D)
  LOCAL J
  FOR J = 1 TO 2
    PRINT D * 10 + J;
    IF D < 3 THEN Walk D + 1
  NEXT J
END SUB
