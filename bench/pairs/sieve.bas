' The sieve of Eratosthenes over an array, twenty passes.
DIM F(20000)
C = 0
FOR P = 1 TO 20
  FOR I = 2 TO 20000
    F(I) = 1
  NEXT I
  FOR I = 2 TO 20000
    IF F(I) THEN
      C = C + 1
      FOR K = I + I TO 20000 STEP I
        F(K) = 0
      NEXT K
    ENDIF
  NEXT I
NEXT P
PRINT C
