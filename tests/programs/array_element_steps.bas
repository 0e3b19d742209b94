' Elements read inside expressions of numbers that run again and again: integers stay
' exact, an integer array takes a float rounded, an error in the value leaves the element
' as it was, RND is drawn once, and the array may change under the statement (REDIM,
' ERASE and DIM again, another array passed to a SUB).
DIM A(3), N%(3), P(3)
FOR I = 1 TO 3
  A(I) = I * 1.5
  J% = I
  N%(I) = &H4000000000000000 + J%
NEXT
FOR R = 1 TO 3
  X% = N%(R) - N%(1) + N%(R) - &H4000000000000000
  Y = N%(R) - N%(3) + A(R) * 2
  PRINT X%; Y;
NEXT
PRINT
FOR R = 1 TO 3
  N%(R) = A(R) * 3 + 0.4
NEXT
PRINT N%(1); N%(2); N%(3)
FOR R = 1 TO 3
  ON ERROR SKIP
  A(R) = 6 / (R - 2) + A(R)
  PRINT A(R); MM.ERRMSG$;
NEXT
PRINT
RANDOMIZE 5
FOR R = 1 TO 3
  P(R) = RND(1)
NEXT
RANDOMIZE 5
FOR R = 1 TO 3
  Q = RND(1) + N%(R) * 0
  PRINT Q = P(R);
NEXT
PRINT
FOR R = 1 TO 3
  IF R = 3 THEN REDIM A(1)
  ON ERROR SKIP
  S = A(1) + A(2) * 10
  PRINT S; MM.ERRMSG$
NEXT
FOR R = 1 TO 3
  IF R = 3 THEN ERASE A : DIM A(2, 2)
  ON ERROR SKIP
  S = 1 + A(1) * 2
  PRINT MM.ERRMSG$
NEXT
DIM U(2), V(2)
U(1) = 1 : U(2) = 2 : V(1) = 10 : V(2) = 20
FOR R = 1 TO 4
  IF R MOD 2 THEN Total U() ELSE Total V()
NEXT
PRINT
SUB Total(W())
  T = 0
  FOR K = 1 TO 2
    T = T + W(K) * K
  NEXT
  PRINT T;
END SUB
