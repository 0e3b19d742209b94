' Bubble sort of 1,500 numbers: neighbours compared and swapped, A(J) with A(J + 1).
N = 1500
DIM A(N)
FOR I = 1 TO N
  A(I) = (I * 7919) MOD 1009
NEXT I
S = 0
FOR I = 1 TO N - 1
  FOR J = 1 TO N - I
    IF A(J) > A(J + 1) THEN
      T = A(J)
      A(J) = A(J + 1)
      A(J + 1) = T
      S = S + 1
    ENDIF
  NEXT J
NEXT I
PRINT S + A(1) + A(N)
