' Single-line IFs run many times go on doing what their text says: each statement of
' the THEN or ELSE part in turn, a jump or RETURN that ends the part, a REM that ends
' it, an error that ends it at the IF's line, and assignments to elements and locals.
A = 0 : B = 0 : S$ = ""
FOR I = 1 TO 8
  IF I MOD 2 THEN A = A + I : S$ = S$ + "o" ELSE B = B + I : S$ = S$ + "e:"
NEXT I
PRINT A; B; " "; S$
N = 0
Again:
N = N + 1
IF N < 7 THEN M = M + 1 : GOTO Again : M = M + 100
PRINT N; M
FOR I = 1 TO 8
  IF I MOD 2 THEN 300 ELSE 400
300 P = P + 1 : GOTO 500
400 Q = Q + 1
500 NEXT I
PRINT P; Q
R = 0
FOR I = 1 TO 8
  IF I THEN R = R + 1 : REM R = R + 100 : R = R + 1000
NEXT I
PRINT R
E = 0 : F = 0
FOR I = 1 TO 8
  ON ERROR SKIP
  IF I > 0 THEN E = E + 10 \ (6 - I) : F = F + 1
  IF MM.ERRNO THEN PRINT "error at"; MM.ERRLINE; " "; MM.ERRMSG$; " when I ="; I
NEXT I
PRINT E; F
DIM V(4)
FOR I = 1 TO 8
  IF I <= 4 THEN V(I) = I * I ELSE V(I - 4) = V(I - 4) + 1
  IF I = 8 THEN Show V(1), V(4)
NEXT I
G = 0
FOR I = 1 TO 8
  GOSUB Half
NEXT I
PRINT G
U = 0
Down 8
Down 8
PRINT U
END
Half:
  IF I MOD 2 THEN RETURN
  G = G + I
RETURN
SUB Show(X, Y)
  PRINT X; Y
END SUB
SUB Down(N)
  LOCAL T
  IF N > 0 THEN T = N * 2 : Down N - 1
  IF N > 0 THEN U = U + T
END SUB
