' Substrings, searching, joining and comparing strings.
A$ = "The quick brown fox jumps over the lazy dog"
C = 0
FOR I = 1 TO 300000
  B$ = MID$(A$, I MOD 40 + 1, 3)
  C$ = LEFT$(A$, I MOD 10) + B$
  C = C + INSTR(A$, B$)
  IF C$ > B$ THEN C = C + 1
  C = C + LEN(C$)
NEXT I
PRINT C
