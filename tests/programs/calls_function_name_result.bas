' The FUNCTION's name is its result variable; with brackets it is a call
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
' outside its FUNCTION the name without brackets still calls it
FUNCTION Seven()
  Seven = 7
END FUNCTION
PRINT Seven; Seven()
