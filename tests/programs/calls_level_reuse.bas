' A SUB's parameters are its own: a routine called later at the same call level, and
' code it reaches by GOSUB, see the globals again, however often the first one was called.
x = 100 : s$ = "global"
FOR i = 1 TO 3
  A (i * 10), "a" + STR$(i)
  B
NEXT
PRINT
FOR i = 1 TO 2 : C : A (i), "c" : NEXT
PRINT
END
SUB A(x, s$)
  GOSUB 900
END SUB
SUB B
  GOSUB 900
END SUB
SUB C
  LOCAL x = -1
  GOSUB 900
END SUB
900 PRINT x; " "; s$; : RETURN
