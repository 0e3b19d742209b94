' Elements whose indexes are plain names, read and written by statements that run many
' times while the array changes under them: REDIM PRESERVE of the last dimension (the
' storage grows or shrinks where it is), an index that leaves the bounds, an array passed
' to a SUB under another name, a LOCAL array made anew by each call, exact 64-bit
' integers, an array erased and made again with the same shape, and RND drawn once when
' an element beside it fails.
DIM M(2, 2)
FOR R = 1 TO 3
  IF R = 2 THEN REDIM PRESERVE M(2, 40)
  IF R = 3 THEN REDIM PRESERVE M(2, 1)
  FOR J = 0 TO 2
    ON ERROR SKIP
    M(1, J) = M(1, J) + R
  NEXT
  PRINT MM.ERRMSG$; M(1, 0); M(1, 1)
NEXT
DIM V(3)
FOR K = 3 TO -1 STEP -1
  ON ERROR SKIP
  V(K) = K * 2
  ON ERROR SKIP
  T = T + V(K)
  PRINT MM.ERRMSG$; K; T
NEXT
DIM U(3), W(3)
FOR R = 1 TO 4
  IF R MOD 2 THEN Scale U(), R ELSE Scale W(), R
NEXT
PRINT U(1); U(2); U(3); W(1); W(2); W(3)
FOR R = 1 TO 2
  Scale U(), 1
  S = 0
  FOR K = 1 TO 3 : S = S + U(K) : NEXT
  PRINT S;
NEXT
PRINT
FOR R = 1 TO 3
  PRINT Fresh(R);
NEXT
PRINT
DIM N%(2)
B% = &H4000000000000003
FOR K% = 0 TO 2
  N%(K%) = B% + K%
NEXT
FOR K% = 0 TO 2
  N%(K%) = N%(K%) + K%
  PRINT N%(K%) - B%;
NEXT
PRINT
FOR R = 1 TO 3
  DIM Z(2)
  FOR K = 0 TO 2
    Z(K) = Z(K) + R
  NEXT
  PRINT Z(0) + Z(1) + Z(2);
  ERASE Z
NEXT
PRINT
DIM Y(2)
FOR R = 1 TO 3
  Y(1) = Y(1) + R
  PRINT Y(1);
  IF R = 2 THEN REDIM Y(2)
NEXT
PRINT
DIM S$(2)
FOR R = 1 TO 2
  FOR K = 0 TO 2
    S$(K) = S$(K) + CHR$(64 + K + R)
  NEXT
NEXT
PRINT S$(0); " "; S$(1); " "; S$(2)
DIM P(2)
RANDOMIZE 7
FOR K = 0 TO 3
  ON ERROR SKIP
  Q = RND(1) + P(K)
  ON ERROR SKIP
  Q = P(K) * 2 + RND(1)
NEXT
X = RND(1)
RANDOMIZE 7
FOR K = 1 TO 8 : Y = RND(1) : NEXT
PRINT X = Y
SUB Scale(X(), F)
  FOR K = 1 TO 3
    X(K) = X(K) + K * F
  NEXT
END SUB
FUNCTION Fresh(N)
  LOCAL L(3)
  FOR K = 1 TO 3
    L(K) = L(K) + N * K
  NEXT
  Fresh = L(1) + L(2) + L(3)
END FUNCTION
