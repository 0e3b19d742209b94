' A million SUB calls with one argument.
C = 0
FOR I = 1 TO 1000000
  Add I
NEXT I
PRINT C
END

SUB Add(N)
  C = C + N MOD 7
END SUB
