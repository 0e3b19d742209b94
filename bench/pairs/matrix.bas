' Multiplies two 60 x 60 matrices, three times.
N = 60
DIM A(N, N), B(N, N), C(N, N)
FOR I = 1 TO N
  FOR J = 1 TO N
    A(I, J) = I + J
    B(I, J) = I - J
  NEXT J
NEXT I
FOR R = 1 TO 3
  FOR I = 1 TO N
    FOR J = 1 TO N
      S = 0
      FOR K = 1 TO N
        S = S + A(I, K) * B(K, J)
      NEXT K
      C(I, J) = S + R
    NEXT J
  NEXT I
NEXT R
T = 0
FOR I = 1 TO N
  FOR J = 1 TO N
    T = T + C(I, J) * (I + 2 * J)
  NEXT J
NEXT I
PRINT T
