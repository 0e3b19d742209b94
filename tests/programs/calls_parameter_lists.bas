' Parameter lists without brackets, BYREF and BYVAL
SUB Hello a, b$
  PRINT a; b$
END SUB
Hello 1, "x"
Hello(2, "y")
CALL Hello 3, "z"
SUB Twice BYVAL n, BYREF m
  n = n * 2 : m = m * 2
END SUB
p = 5 : q = 7
Twice p, q
PRINT p; q
' the bracketed form that always worked
SUB Bump(BYVAL k%, j)
  k% = k% + 1 : j = j + 1
END SUB
p = 1 : q = 1
Bump p, q
PRINT p; q
SUB NoArgs
  PRINT "no arguments"
END SUB
NoArgs
Hello 1, "x", 3
