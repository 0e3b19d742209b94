' A recursive FUNCTION: Fib(24) makes 75,025 calls.
PRINT Fib(24)

FUNCTION Fib(N)
  IF N < 2 THEN
    Fib = N
  ELSE
    Fib = Fib(N - 1) + Fib(N - 2)
  ENDIF
END FUNCTION
