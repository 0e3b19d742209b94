' A plain assignment run many times: a float value rounded into an integer, an integer
' value into a float, and a name that a LOCAL hides on one of the calls.
T% = 0
FOR I = 1 TO 4
  T% = I * 1.5
  PRINT T%;
NEXT I
PRINT
F = 0
FOR I = 1 TO 3
  F = F + I \ 2
  PRINT F;
NEXT I
PRINT
V = 100
FOR I = 1 TO 3
  Bump I
  V = V + 1
NEXT I
PRINT V
END

SUB Bump(N)
  IF N = 2 THEN LOCAL V
  V = N * 10
  PRINT V;
END SUB
