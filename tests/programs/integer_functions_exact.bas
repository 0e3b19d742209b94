' ABS, INT, FIX, CINT, SGN, MAX and MIN keep an integer exact, past 2^53 too, both the
' first time a statement runs and when it runs again from its recorded form.
a% = -9223372036854775807 : b% = 9007199254740993
FOR k = 1 TO 2
  PRINT ABS(a%); ABS(b%); INT(b%) + 0; FIX(-b%); CINT(b%); SGN(a%); SGN(0)
  c% = ABS(b%) + 1 : PRINT c%
  PRINT MAX(b%, 3); MIN(a%, 2, 0); MAX(2, 7, b%)
  ' Beyond the integers, or with a float among the arguments: a float.
  PRINT ABS(-9223372036854775807 - 1); MAX(b%, 1.5); ABS(-2.5); INT(-2.5)
NEXT
' MATH SUM, MAX and MIN of an integer array, and BIT of an integer, are exact too.
DIM x%(2) = (9007199254740993, 1, -5)
PRINT MATH(SUM x%()); MATH(MAX x%(), i); i; MATH(MIN x%()); BIT(x%(0), 0); BIT(x%(0), 1)
DIM y(1) = (1.5, 2)
PRINT MATH(SUM y()); MATH(MAX y())
' STR$ of an integer with decimals: all its digits, then the zeros.
PRINT STR$(x%(0), 20, 2); STR$(-x%(0), 5, 0, "*"); STR$(x%(0), -3, 1)
