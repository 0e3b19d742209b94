' The longest common subsequence of two sequences of 150, by its table: L(I, J) from
' L(I - 1, J - 1), L(I - 1, J) and L(I, J - 1), ten times.
N = 150
DIM X(N), Y(N), L(N, N)
FOR I = 1 TO N
  X(I) = (I * 37) MOD 11
  Y(I) = (I * 53) MOD 13
NEXT I
T = 0
FOR R = 1 TO 10
  FOR I = 1 TO N
    FOR J = 1 TO N
      IF X(I) = Y(J) THEN
        L(I, J) = L(I - 1, J - 1) + 1
      ELSEIF L(I - 1, J) >= L(I, J - 1) THEN
        L(I, J) = L(I - 1, J)
      ELSE
        L(I, J) = L(I, J - 1)
      ENDIF
    NEXT J
  NEXT I
  T = T + L(N, N) * R
NEXT R
PRINT T
