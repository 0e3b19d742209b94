' Two SUBs called in turn at one call level each find their own names, and code both
' reach by GOSUB finds the running one's: a parameter named like a global, a LOCAL array
' named like a global one, and an element indexed by a parameter.
DIM A(3) : A(1) = 1 : A(2) = 2 : A(3) = 3
X = 100
FOR R = 1 TO 3
  Tick R
  Paint
NEXT R
PRINT
PRINT X; A(1); A(2); A(3)
END
SUB Tick(X)
  A(X) = A(X) * 10
  GOSUB Show
END SUB
SUB Paint
  LOCAL A(3)
  A(1) = -1
  GOSUB Show
  X = X + 1
END SUB
Show:
  PRINT X; A(1); " ";
RETURN
