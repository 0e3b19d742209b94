' \ and MOD of floats and integers, by constants and by variables. A float operand is
' rounded half away from zero first (beyond the 64-bit range it becomes the lowest
' integer), the result is an integer, and the remainder takes the sign of the dividend.
' Every form runs from its text on the first pass and compiled on the next ones.
c% = 9007199254740993
FOR pass = 1 TO 2
  RESTORE
  FOR k = 1 TO 10
    READ n, d
    r% = c% + n MOD 7
    q% = c% + n \ 7
    PRINT n MOD 7; n \ 7; n MOD d; n \ d; r%; q%; 1 + n MOD 7 * 2
  NEXT k
NEXT pass
DATA 10.5, 4, -10.5, 4, 10.4, 2.5, 2.5, -2.5, -2.5, 3
DATA 0.5, -1.5, -0.49, 7, 6.5, -0.5, 1E17, 1000, -3.5, 2
' Near and beyond 2^52, where a float's rounding leaves the quick path.
h = 4503599627370496 - 0.5 : g = 4503599627370497 + 0.0 : f = 1E19 : seven = 7
FOR pass = 1 TO 3
  PRINT h MOD 7; h \ seven; -h MOD seven; g MOD 7; g \ seven; f MOD 7; f \ seven
NEXT pass
' The divisors 0 and -1, and operators that wrap as two's complement.
m% = -9223372036854775807 - 1 : mx% = 9223372036854775807 : one = -1 : z = 0.4 : z2 = 0
FOR pass = 1 TO 3
  ON ERROR SKIP : x% = m% MOD z
  PRINT MM.ERRMSG$;
  ON ERROR SKIP : x% = 7 \ z
  PRINT " "; MM.ERRMSG$;
  ON ERROR SKIP : x = seven / z2
  PRINT " "; MM.ERRMSG$
  PRINT m% \ one; m% MOD one; m% \ -1; mx% + 1; mx% * 2; m% - 1; seven / 2
NEXT pass
' Comparisons: two integers exactly, an integer and a float as floats.
a% = 9007199254740993 : b% = 9007199254740992 : fb = 9007199254740992
FOR pass = 1 TO 3
  PRINT a% > b%; a% = b%; a% <> b%; a% < b%; a% >= b% + 1; a% = fb; a% > fb; b% = fb
  IF a% > b% THEN PRINT "above"
  IF a% = fb THEN PRINT "equal as floats"
NEXT pass
