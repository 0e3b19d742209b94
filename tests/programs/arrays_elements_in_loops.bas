' Array elements read and written by statements that run many times, while the arrays
' change under them: REDIM, ERASE and DIM again, OPTION BASE, a LOCAL array hiding a
' global one, a FUNCTION that erases the array between two runs of a statement.
DIM A(3), N%(4), S$(3), M(2, 3), P(5)
FOR I = 1 TO 12
  IF I = 5 THEN REDIM A(8)
  IF I = 9 THEN REDIM PRESERVE A(12)
  A(I MOD 4 + 4 * (I > 4) + 4 * (I > 8)) = I * 10
  T = T + A(I MOD 4 + 4 * (I > 4) + 4 * (I > 8))
NEXT
PRINT T; A(3); A(7); A(12); BOUND(A())
FOR I = 1 TO 6
  N%(I MOD 5) = I * 1.5
  S$(I MOD 4) = S$(I MOD 4) + CHR$(64 + I)
NEXT
PRINT N%(1); N%(2); N%(3); N%(0); " "; S$(1); " "; S$(2); " "; S$(0)
FOR I = 0 TO 2
  FOR J = 0 TO 3
    M(I, J) = I * 10 + J
  NEXT
NEXT
FOR K = 1 TO 3
  P(K) = M(K - 1, K) + M(K MOD 3, (K + 1) MOD 4) * 2
NEXT
PRINT P(1); P(2); P(3); M(2, 3)
' Nested elements, and indexes that are not whole numbers.
FOR K = 0 TO 3
  P(P(K + 1) MOD 6) = K
NEXT
PRINT P(0); P(1); P(2); P(3); P(4); P(5); P(2.5); P(4.5); P(-0.4)
' Dimensions changed by ERASE and DIM between two runs of the same statements.
FOR R = 1 TO 2
  ON ERROR SKIP 2
  X = A(1)
  A(2) = 5
  PRINT MM.ERRMSG$
  ERASE A
  DIM A(2, 2)
NEXT
FOR R = 1 TO 3
  IF R = 3 THEN ERASE A
  ON ERROR SKIP
  A(R - 1, R) = A(R - 1, R - 1) + R
  IF R < 3 THEN PRINT A(0, 1) + A(1, 2) * 10 ELSE PRINT MM.ERRMSG$
NEXT
' OPTION BASE changes under a statement that has run.
DIM B(3)
FOR R = 1 TO 2
  IF R = 2 THEN OPTION BASE 1
  ON ERROR SKIP
  B(0) = R
  PRINT MM.ERRMSG$;
  ON ERROR SKIP
  X = B(2 - R) + R
  PRINT X; MM.ERRMSG$
NEXT
OPTION BASE 0
' The same statements of a SUB reach its LOCAL array in one call and the global one in
' the next.
DIM G(2)
FOR I = 1 TO 6
  Shadow I
NEXT
PRINT G(1); G(2)
' A FUNCTION in the value erases and re-dimensions the array being assigned.
DIM W(4)
FOR I = 1 TO 4
  W(I) = Wipe(I)
  V = V + W(I) + Wipe(0) * 0
NEXT
PRINT W(1); W(2); W(3); W(4); BOUND(W()); V
' A FUNCTION in the indexes re-dimensions or erases the array on the third run.
DIM H(4)
FOR I = 1 TO 4
  ON ERROR SKIP
  H(Cut(I)) = I
  ON ERROR SKIP
  Y = Y + H(Cut(I) - 1) * 10
  PRINT I; Y; BOUND(H()); " "; MM.ERRMSG$
NEXT
' An error in a statement that has run before gives its own line.
DIM E(3)
FOR I = 1 TO 5
  E(I) = I
NEXT
SUB Shadow(N)
  IF N MOD 2 = 0 THEN LOCAL G(5)
  G(1) = G(1) + N
  G(2) = G(1) * 2
END SUB
FUNCTION Wipe(N)
  IF N = 3 THEN ERASE W : DIM W(6)
  Wipe = N * 100
END FUNCTION
FUNCTION Cut(N)
  IF N = 3 THEN REDIM PRESERVE H(2)
  Cut = N
END FUNCTION
