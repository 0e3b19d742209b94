' A SUB called again and again with expressions among its arguments reads them as the
' first call did: a name passes its variable, an expression or a bracketed name only
' its value, and a call that no longer fits goes back to its text with the same errors.
X = 1 : Y = 10 : B$ = "b"
CONST K = 7
FOR R = 1 TO 3
  Plot X + R, Y, (X), "s" + B$, K
  PRINT X; Y
NEXT R
' Values converted as an assignment converts them; a parameter left out starts at 0.
FOR R = 1 TO 2 : Whole R + 1.5 : NEXT R
' A name that is no variable yet is read as a value until it is one.
FOR R = 1 TO 3
  Bump FRESH, R * 2
  IF R = 2 THEN FRESH = 100
NEXT R
PRINT FRESH
' A FUNCTION among the arguments runs each time.
FOR R = 1 TO 2 : Plot Twice(R), Y, 0, B$, 1 : NEXT R
PRINT Y
' An error in an argument stops the call at its line.
D = 1
FOR R = 1 TO 2
  Plot 1 / D, Y, 0, "", 0
  D = 0
NEXT R
END

SUB Plot(A, B, C, S$, N)
  PRINT A; B; C; " "; S$; N;
  B = B + 1
  C = -1
END SUB

SUB Whole(I%, J%)
  PRINT I%; J%
END SUB

SUB Bump(P, Q)
  P = P + Q
  PRINT P;
END SUB

FUNCTION Twice(V)
  Twice = V * 2
END FUNCTION
