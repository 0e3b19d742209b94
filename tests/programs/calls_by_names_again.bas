' A SUB called again and again with plain names takes them straight from the caller's
' variables: every call must still convert, pass back, leave out and refuse as the
' first one does.
' Types converted both ways, a string, and a constant that is only a value.
F = 2.6 : I% = 9 : S$ = "x"
CONST K = 5
FOR R = 1 TO 2
  Mixed F, I%, S$, K
  PRINT F; I%; " "; S$; K
NEXT R
' BYVAL keeps the caller's variable; parameters left out start at 0 and "" each time.
A = 1 : B = 2
FOR R = 1 TO 2
  Partial A, B
  PRINT A; B
NEXT R
' An array erased during a call: the value still goes back to the caller.
DIM W(3)
V = 1
FOR R = 1 TO 3
  Erasing V
  PRINT V;
NEXT R
PRINT
' A FUNCTION called as a statement by a name.
V2 = 3
FOR R = 1 TO 2
  Twice V2
NEXT R
PRINT V2
' A FUNCTION called again and again with values: each converted as an assignment would,
' parameters left out at 0 and "" again, and a name among the calls still passed by
' reference.
N = 1
FOR R = 1 TO 3
  PRINT Mix(R * 1.4, LEFT$("abc", R)); Mix(R + 0); N
NEXT R
PRINT Mix(N, "z"); N
PRINT Mix(2)

SUB Mixed(N%, X, T$, C)
  N% = N% + 1
  X = X / 8
  T$ = T$ + "y"
  C = C + 1
  PRINT N%; X; C
END SUB

SUB Partial(BYVAL P, Q, Z, Z$)
  P = P + 10
  Q = Q + 10
  PRINT P; Q; Z; "["; Z$; "]"
  Z = 3
  Z$ = "set"
END SUB

SUB Erasing(N)
  N = N * 2
  IF R = 2 THEN ERASE W
END SUB

FUNCTION Mix(K%, S$)
  Mix = K% * 10 + LEN(S$)
  K% = K% + 100
  S$ = "changed"
END FUNCTION

FUNCTION Twice(N)
  N = N * 2
  Twice = N
END FUNCTION
