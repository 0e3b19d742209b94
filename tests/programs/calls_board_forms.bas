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
' The FUNCTION's name is its result variable
FUNCTION Double(x)
  Double = x
  Double = Double * 2
END FUNCTION
PRINT Double(21)
FUNCTION Fact(n) AS INTEGER
  Fact = 1
  IF n > 1 THEN Fact = n * Fact(n - 1)
END FUNCTION
PRINT Fact(10)
FUNCTION Join$(a$, b$)
  Join$ = a$
  Join$ = Join$ + "-" + b$
END FUNCTION
PRINT Join$("a", "b")
' CALL with a string
SUB Greet who$
  PRINT "hello "; who$
END SUB
n$ = "greet"
CALL n$, "world"
CALL "Greet", "there"
CALL "NoArgs"
CALL "Nowhere", 1
