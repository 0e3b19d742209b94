' A statement run again and again finds each call's own variables (the global X in one
' call, a LOCAL X in the next) and the array made again after ERASE and DIM.
X = 100
FOR I = 1 TO 6
  Twice I
NEXT
PRINT X; T
DIM A(3)
FOR I = 1 TO 6
  IF I = 4 THEN ERASE A : DIM A(3) : A(1) = 50
  A(1) = A(1) + I
  S = S + A(1)
NEXT
PRINT A(1); S
SUB Twice(N)
  IF N MOD 2 = 0 THEN LOCAL X
  X = N * 2
  T = T + X
END SUB
