' Ten million passes of the simplest statement.
X = 0
FOR I = 1 TO 10000000
  X = X + 1
NEXT I
PRINT X
