' Ahl's benchmark (Creative Computing, 1983), its accuracy loop 300 times over.
' The random sum differs from one BASIC to another, so only the accuracy is printed.
T = 0
FOR J = 1 TO 300
  S = 0 : R = 0
  FOR N = 1 TO 100
    A = N
    FOR I = 1 TO 10
      A = SQR(A) : R = R + RND(1)
    NEXT I
    FOR I = 1 TO 10
      A = A ^ 2 : R = R + RND(1)
    NEXT I
    S = S + A
  NEXT N
  T = T + ABS(1010 - S / 5)
NEXT J
PRINT INT(T * 1E12)
