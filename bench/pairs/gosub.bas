' A million GOSUBs and RETURNs.
C = 0
FOR I = 1 TO 1000000
  GOSUB Work
NEXT I
PRINT C
END
Work:
  C = C + 2
RETURN
