' A statement that starts with a routine's name calls it, also when an array (a LOCAL
' one, a parameter) has that name; VARADDR takes a bare name; POS and the MM. values
' take no brackets of their own.
L
PRINT F(2)
DIM Beep%(2)
Beep%(1) = 3
Beep
DIM T(3)
T(1) = 9
Fill T()
DIM A$ = "x", N(3)
AD = VARADDR A$
PRINT AD > 0; VARADDR N(1) - VARADDR N(); PEEK(VARADDR A$) >= 0
PRINT POS(); MM.FONTWIDTH (2)
ON ERROR SKIP
AD = VARADDR(A$)
PRINT MM.ERRMSG$
SUB L
  LOCAL L%(2)
  L%(1) = 5
  PRINT L%(1)
END SUB
FUNCTION F(n)
  LOCAL F%(2)
  F%(1) = n
  F = F%(1) * 2
END FUNCTION
SUB Beep
  PRINT "beep"; Beep%(1)
END SUB
SUB Fill(Beep())
  PRINT Beep(1)
END SUB
