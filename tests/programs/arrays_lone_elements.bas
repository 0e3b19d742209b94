' An element standing alone as a condition, a value, a FOR limit or a function's
' argument, read again and again: an integer element stays exact, an array changed by
' REDIM PRESERVE is read as it is now, and an index that leaves the bounds on a later run
' gives its error there.
DIM F(5), N%(2)
FOR I = 0 TO 5
  F(I) = I MOD 2
NEXT
C = 0
FOR I = 0 TO 5
  IF F(I) THEN C = C + I
NEXT
PRINT C
N%(1) = &H4000000000000001
FOR K = 1 TO 2
  X% = N%(K)
  PRINT X% - &H4000000000000000;
NEXT
PRINT
DIM L(3)
L(1) = 2 : L(2) = 3 : L(3) = 1
FOR K = 1 TO 3
  T = 0
  FOR J = 1 TO L(K)
    T = T + J
  NEXT
  PRINT T;
NEXT
PRINT
FOR K = 1 TO 3
  PRINT ABS(L(K));
NEXT
PRINT
FOR K = 1 TO 4
  ON ERROR SKIP
  IF L(K) THEN PRINT K;
  PRINT MM.ERRMSG$;
NEXT
PRINT
DIM G(2)
G(2) = 7
FOR R = 1 TO 3
  ON ERROR SKIP
  V = G(2)
  PRINT V; MM.ERRMSG$
  IF R = 1 THEN REDIM PRESERVE G(4)
  IF R = 2 THEN REDIM PRESERVE G(1)
NEXT
