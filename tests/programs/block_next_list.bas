FOR i = 1 TO 2 : FOR j = 1 TO 2 : PRINT i; j; : NEXT j, i
PRINT
FOR a = 1 TO 2
  FOR b = 1 TO 3 STEP 2
    FOR c = 0 TO 1
      PRINT a * 100 + b * 10 + c;
    NEXT c,b , a
PRINT
PRINT "after: "; a; b; c
' EXIT FOR leaves only the inner loop of a shared NEXT
FOR i = 1 TO 3
  FOR j = 1 TO 3
    IF j = 2 THEN EXIT FOR
    PRINT i; j;
NEXT j, i
PRINT
' CONTINUE FOR of the outer loop after its inner loop has ended
FOR i = 1 TO 4
  IF i = 2 THEN CONTINUE FOR
  IF i = 4 THEN EXIT FOR
  FOR j = 1 TO 2
    PRINT i * 10 + j;
NEXT j, i
PRINT " i ="; i
' the forms that always worked
FOR i = 1 TO 2 : FOR j = 1 TO 2 : PRINT i; j; : NEXT j : NEXT i
PRINT
FOR i = 1 TO 2 : FOR j = 1 TO 2 : PRINT i; j; : NEXT : NEXT
PRINT
FOR i = 1 TO 2 : FOR j = 1 TO 2 : NEXT j, k
