' VAL of an &H, &B or &O text gives the 64-bit integer its digits spell, exact past 2^53,
' the first time a statement runs and when it runs again from its recorded form; VAL of
' a decimal text stays a float.
h$ = "&H20000000000001" : m$ = " &h7fffffffffffffff "
FOR k = 1 TO 2
  PRINT VAL("&H20000000000001"); VAL(h$); VAL(m$)
  n% = VAL(h$) : c% = VAL(h$) - 1 : PRINT n%; c%; VAL(m$) - 1
  PRINT VAL(h$ + "0") - 144115188075855888; VAL(h$) - Twice%(4503599627370496)
  PRINT VAL("&B" + STRING$(60, "1")); VAL("&O777777777777777777777"); VAL("&O1777777777777777777777")
  PRINT VAL("&HFFFFFFFFFFFFFFFF"); VAL("&H1FFFFFFFFFFFFFFFF"); VAL("&O78"); VAL("&B102"); VAL("&H")
  x = VAL(h$) : PRINT x; VAL("9007199254740993"); VAL(" 12abc")
  n% = VAL("123456789012345678") : PRINT n%
NEXT
' A line read whole, then taken apart with VAL.
LINE INPUT a$
PRINT VAL(FIELD$(a$, 1, ",")) + 1; VAL(FIELD$(a$, 2, ",")) XOR 1
' INPUT reads a whole decimal number into an integer exactly; an &H answer reads as 0.
INPUT i%, j%, y
PRINT i%; j%; y
' DATA items are expressions: an &H item is an integer.
READ d%, e
PRINT d%; e
DATA &H20000000000001, &H20000000000001

FUNCTION Twice%(v%)
  Twice% = v% * 2
END FUNCTION
