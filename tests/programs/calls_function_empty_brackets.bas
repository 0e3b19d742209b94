' A FUNCTION called with empty brackets is a call wherever an expression may stand:
' in the arguments of built-in functions, also those that may take a whole array.
PRINT INSTR(F$(), "b"); INSTR(1, F$() + "x", "x"); INSTR(F$, "b"); INSTR(2, F$(), "c")
PRINT LEN(F$()); " "; LEFT$(F$(), 2); " "; MID$(F$(), 2, 1); " "; RIGHT$(F$(), 1)
PRINT VAL(N$()); " "; UCASE$(F$()); " "; F$() + "z"; N() * 2 + 1; ASC(F$())
PRINT FIELD$(F$() + ",x", N() - 1, ","); " "; STRING$(N(), F$()); MAX(N(), 1); ABS(-N())
' The regular-expression form of INSTR: a FUNCTION gives the text, a variable the size.
PRINT INSTR(1, F$(), "b+c", size); size
' In conditions, FOR limits, assignments and SELECT CASE.
IF INSTR(F$(), "c") THEN PRINT "found"
FOR i = 1 TO N() : PRINT i; : NEXT
PRINT
x = N() : y$ = F$() : PRINT x; " "; y$
' As arguments of SUBs and FUNCTIONs: a value, never a whole array.
Show F$(), N()
PRINT Twice(N()); Twice(N() + 1)
' Built-ins that take an array or an expression take a FUNCTION( ) as an expression.
DIM a(3) = (4, 3, 2, 1)
PRINT MATH(CRC8 F$()); MATH(CRC8 "abc"); MATH(SUM a())
' Those that need an array still take only arrays.
SORT a()
PRINT a(0); BOUND(a(), N() - 2)
' A FUNCTION and an array of the same name: NAME( ) calls the FUNCTION where an
' expression stands, and is the array where only an array may stand.
DIM G(2) = (5, 6, 7)
PRINT G(); MATH(SUM G()); INSTR(STR$(G()), "9")
' An array passed whole to a FUNCTION is still an array.
PRINT Count(a())
ON ERROR SKIP
PRINT Count(F())
PRINT MM.ERRMSG$
FUNCTION F$()
  F$ = "abc"
END FUNCTION
FUNCTION F()
  F = 1
END FUNCTION
FUNCTION N()
  N = 3
END FUNCTION
FUNCTION N$()
  N$ = "42"
END FUNCTION
FUNCTION G()
  G = 9
END FUNCTION
SUB Show(s$, k)
  PRINT "show "; s$; k
END SUB
FUNCTION Twice(v)
  Twice = v * 2
END FUNCTION
FUNCTION Count(arr())
  Count = BOUND(arr())
END FUNCTION
