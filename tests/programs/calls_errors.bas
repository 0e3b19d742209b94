SUB NEEDS(A, B$, C())
  PRINT A; "["; B$; "]"
END SUB
NEEDS 1
