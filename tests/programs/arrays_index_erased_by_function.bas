' An index that calls a FUNCTION which erases or re-dimensions the array is checked
' against the array as it is after the call (it once read freed memory).
DIM A(5), B$(5)
ON ERROR SKIP
A(Shrink(5)) = 3
PRINT MM.ERRMSG$
ON ERROR SKIP
B$(Gone(1)) = "x"
PRINT MM.ERRMSG$
ERASE A : DIM A(5)
ON ERROR SKIP
INC A(Wipe(2)), 2
PRINT MM.ERRMSG$
DIM A(5)
A(Grow(1)) = 3
PRINT A(Grow(1)) + A(7); A(9)
FUNCTION Shrink(n)
  REDIM A(0)
  Shrink = n
END FUNCTION
FUNCTION Gone(n)
  ERASE B$
  Gone = n
END FUNCTION
FUNCTION Wipe(n)
  ERASE A
  Wipe = n
END FUNCTION
FUNCTION Grow(n)
  REDIM PRESERVE A(9)
  Grow = 7
END FUNCTION
