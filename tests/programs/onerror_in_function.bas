' An error inside a FUNCTION, taken by ON ERROR, abandons the FUNCTION's level.
ON ERROR IGNORE
FOR I = 1 TO 3
  X = F(I)
NEXT
PRINT I; Q; " "; MM.ERRMSG$
FUNCTION F(N)
  LOCAL Q = 5
  ERROR "inside" + STR$(N)
END FUNCTION
