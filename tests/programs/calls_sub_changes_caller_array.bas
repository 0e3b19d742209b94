' A SUB that re-dimensions or erases a global array the caller is reading in a loop:
' the caller finds the new array, then reports the erased one at its own line.
DIM G(5)
FOR I = 1 TO 5 : G(I) = I : NEXT
T = 0
FOR I = 1 TO 5
  T = T + G(I)
  IF I = 2 THEN Grow
NEXT I
PRINT T
FOR I = 1 TO 3
  PRINT G(I);
  Wipe I
NEXT I
END
SUB Grow
  REDIM G(8)
  G(4) = 40
END SUB
SUB Wipe(N)
  IF N = 2 THEN ERASE G
END SUB
