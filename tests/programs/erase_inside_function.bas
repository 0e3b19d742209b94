' A FUNCTION erases or shrinks the variable the statement is assigning.
FOR I = 1 TO H()
  PRINT I;
NEXT
PRINT
A = 1
A = F()
INC A, F()
PRINT A
DIM B(5)
B(5) = G()
FUNCTION H()
  ERASE I
  H = 2
END FUNCTION
FUNCTION F()
  ERASE A
  F = 7
END FUNCTION
FUNCTION G()
  REDIM B(2)
  G = 1
END FUNCTION
