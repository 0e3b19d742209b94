' Elements whose indexes are a name or a number with + - or * and another (A(J + 1),
' L(I - 1, J - 1), A(4 - J), A(2 * J)), read and assigned again and again: the same
' elements and errors as the text gives, for integers and floats, at the edges, with
' a name that holds a string, a FUNCTION that moves the index, and an array that changes.
DIM A(12), N%(4), S$(4), P(6, 6)
FOR I = 1 TO 12 : A(I) = (I * 7) MOD 12 : NEXT
FOR I = 1 TO 11
  FOR J = 1 TO 12 - I
    IF A(J) > A(J + 1) THEN
      T = A(J)
      A(J) = A(J + 1)
      A(J + 1) = T
    ENDIF
  NEXT
NEXT
FOR I = 1 TO 12 : PRINT A(I); : NEXT : PRINT
' Pascal's triangle from the row above.
P(0, 0) = 1
FOR I = 1 TO 6
  P(I, 0) = 1
  FOR J = 1 TO I
    P(I, J) = P(I - 1, J - 1) + P(I - 1, J)
  NEXT
NEXT
FOR J = 0 TO 6 : PRINT P(6, J); : NEXT : PRINT
' The last neighbour is past the end: the error, and nothing written.
FOR J = 10 TO 12
  ON ERROR SKIP
  A(J + 1) = A(J) + A(J - 1)
  PRINT A(J); MM.ERRNO; " "; MM.ERRMSG$
NEXT
' Floats: an index rounded half away from zero, the operands of either kind.
FOR J = 1 TO 3 STEP 0.5
  PRINT A(J + 1); A(J * 2); A(4 - J); A(J - 0.5); A(J + J); A(2.5 * 2);
  A(J + 0.25) = J
NEXT
PRINT
FOR I = 1 TO 4 : PRINT A(I); : NEXT : PRINT
' Integers: exact, and wrapping as the text does (2 * &H8000000000000001 is 2).
K% = &H8000000000000001
FOR R = 1 TO 3
  PRINT A(K% * 2);
  ON ERROR SKIP
  X = A(K% * 2.0)
  PRINT MM.ERRMSG$
NEXT
J% = 2
FOR R = 1 TO 3
  N%(J% + R - 1) = R * 2.5
  N%(R) = N%(R) + N%(J% - 1) + 0.4
NEXT
PRINT N%(1); N%(2); N%(3); N%(4)
FOR R = 1 TO 3
  S$(R + 1) = S$(R) + CHR$(64 + R)
NEXT
PRINT S$(4); LEN(S$(R - 1))
' The index moved by a FUNCTION in the value: the element is found first.
J = 1
FOR R = 1 TO 3
  A(J + 1) = Bump(J)
NEXT
PRINT J; A(2); A(3); A(4)
' A name of the index that holds a string inside a SUB.
FOR R = 1 TO 2 : Strings : NEXT
' The array redimensioned and erased under the statement.
FOR R = 1 TO 4
  IF R = 3 THEN REDIM PRESERVE A(4)
  IF R = 4 THEN ERASE A : DIM A(3, 3)
  ON ERROR SKIP
  A(R + 2) = A(R + 1) + A(R * 1)
  PRINT R; " "; MM.ERRMSG$
NEXT
PRINT A(1, 1)
' Another array passed in each call.
DIM U(3), V(3)
U(1) = 1 : V(1) = 10
FOR R = 1 TO 4
  IF R MOD 2 THEN Spread U() ELSE Spread V()
NEXT
PRINT U(3); V(3)

FUNCTION Bump(x)
  x = x + 1
  Bump = x * 10
END FUNCTION

SUB Strings
  LOCAL J AS STRING
  J = "2"
  ON ERROR SKIP
  X = A(J + 1)
  PRINT MM.ERRMSG$
  ON ERROR SKIP
  A(J - 1) = 3
  PRINT MM.ERRMSG$
END SUB

SUB Spread(W())
  FOR K = 1 TO 2
    W(K + 1) = W(K) + W(K + 1) + 1
  NEXT
END SUB
