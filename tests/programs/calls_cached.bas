' Calls whose definitions, arguments and compiled forms are remembered between runs
' of the same statement: the remembered form must give what the text gives.
' A variable passed by reference down a recursion comes back up through every level.
T = 0
FOR R = 1 TO 3
  PRINT Depth(4, T); T
NEXT R
' The same call sees a variable, then none, then a global: by reference only when
' there is a variable.
FOR R = 1 TO 2
  Show 1
  Show 0
NEXT R
V = 100
Show 0
PRINT V
' A type that OPTION DEFAULT gives changes for the next call.
PRINT Half(5); Half(7)
OPTION DEFAULT INTEGER
PRINT Half(5); Half(7)
OPTION DEFAULT FLOAT
' An element passed by reference to a SUB that re-dimensions its array.
DIM A(3)
FOR R = 1 TO 2
  SetAndRedim A(2)
  PRINT A(2); BOUND(A())
NEXT R
' A definition with a fault: each call raises what reading it would, in the same order.
FOR R = 1 TO 2
  ON ERROR SKIP
  Bad 1
  PRINT MM.ERRMSG$
  ON ERROR SKIP
  Bad Q()
  PRINT MM.ERRMSG$
NEXT R
DIM Q(2)
FOR R = 1 TO 2
  ON ERROR SKIP
  Bad Q()
  PRINT MM.ERRMSG$
NEXT R
' A number, then a string where a number is wanted, then a number, at one call.
Y = 3
FOR R = 1 TO 3
  HalfOf R = 2
NEXT R
' CALL with a name worked out at each call runs the SUB it names then.
FOR R = 1 TO 2
  CALL MID$("OneTwo", R * 3 - 2, 3), R
NEXT R
' Each call starts afresh: a parameter left out, a result never assigned, a LOCAL made
' by one call only, two routines taking turns at one level.
FOR R = 1 TO 2
  Fresh 5, 1
  Fresh
  PRINT Unset(1); Unset(0)
  PRINT Pick(1); Other(2); Pick(3)
NEXT R
' A SUB call with plain names passes them by reference wherever its statement runs:
' the globals, then LOCALs of the same names, strings too.
X = 1 : S$ = "a"
ByNames 0
ByNames 1
PRINT X; " "; S$
' An error inside a FUNCTION called from a remembered expression names its own line.
FOR R = 1 TO 3
  PRINT Inv(2 - R)
NEXT R

FUNCTION Depth(N, Total)
  Total = Total + N
  IF N > 0 THEN
    Depth = Depth(N - 1, Total) + 1
  ELSE
    Depth = 0
  ENDIF
END FUNCTION

SUB Show(UseLocal)
  IF UseLocal THEN LOCAL V = 5
  PRINT Bump(V); V
END SUB

FUNCTION Bump(X)
  X = X + 1
  Bump = X
END FUNCTION

FUNCTION Half(X)
  Half = X / 2
END FUNCTION

SUB HalfOf(UseString)
  IF UseString THEN LOCAL Y AS STRING
  ON ERROR SKIP
  PRINT Half(Y)
  IF UseString THEN PRINT MM.ERRMSG$
END SUB

SUB Fresh(P, MakeLocal)
  IF MakeLocal THEN LOCAL Q = 7
  PRINT P; Q
  P = 9
END SUB

FUNCTION Unset(Give)
  IF Give THEN Unset = 4
END FUNCTION

FUNCTION Pick(N)
  Pick = N * 10
END FUNCTION

FUNCTION Other(M)
  Other = M + 1
END FUNCTION

SUB SetAndRedim(X)
  X = X + 7
  REDIM A(5)
END SUB

SUB One(N)
  PRINT "One"; N
END SUB

SUB Two(N)
  PRINT "Two"; N
END SUB

SUB Bad(B(), 5)
END SUB

FUNCTION Inv(X)
  Inv = 1 / X
END FUNCTION

SUB ByNames(L)
  IF L THEN
    LOCAL X = 100
    LOCAL S$ = "L"
  ENDIF
  FOR K = 1 TO 2
    Bump1 X
    Grow S$
  NEXT K
  PRINT X; " "; S$
END SUB

SUB Bump1(N)
  N = N + 1
END SUB

SUB Grow(T$)
  T$ = T$ + "b"
END SUB
