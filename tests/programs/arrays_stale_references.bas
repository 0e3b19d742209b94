' Arrays re-dimensioned or erased while something still refers to their elements:
' a loop that REDIMs, a FUNCTION in the right-hand side, an array passed by reference.
DIM A(3)
FOR R = 1 TO 3
  REDIM PRESERVE A(R + 3)
  A(R + 3) = R * 10
  IF R = 2 THEN REDIM A(R + 3) : A(1) = 1
NEXT
PRINT A(1); A(4); A(5); A(6); BOUND(A())
DIM B(5)
B(2) = Reset()
PRINT B(2); B(5); BOUND(B())
B(1) = 4 : B(2) = 5
Fill B()
PRINT B(1); B(2); BOUND(B())
Gone B()
PRINT B(1); B(2)
DIM N%(2)
N%(1) = 7
INC N%(1), Drop()
PRINT N%(1); BOUND(N%())
ON ERROR SKIP
INC N%(2), Drop()
PRINT MM.ERRMSG$
FOR A(6) = 1 TO 3
  REDIM PRESERVE A(5)
  ON ERROR SKIP
NEXT
PRINT MM.ERRMSG$
DIM S$(2)
S$(1) = "abc"
S$(1) = S$(1) + Longer$()
PRINT S$(1); BOUND(S$())
FUNCTION Reset()
  REDIM B(9)
  B(5) = 6
  Reset = 8
END FUNCTION
SUB Fill(X())
  REDIM PRESERVE X(20)
  X(2) = X(1) * 10
  X(20) = 99
END SUB
SUB Gone(X())
  X(1) = -1
  ERASE X
END SUB
FUNCTION Drop()
  REDIM PRESERVE N%(1)
  Drop = 1
END FUNCTION
FUNCTION Longer$()
  REDIM PRESERVE S$(5)
  Longer$ = "def"
END FUNCTION
