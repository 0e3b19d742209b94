' END inside a FUNCTION ends the run there: the statement that called the FUNCTION goes
' no further, also when the END comes from a FUNCTION that one called in turn and the
' calling statement runs compiled (the first passes return as usual).
FOR k = 1 TO 5
  IF Check(k) > 2 THEN PRINT "big"; k ELSE PRINT "small"; k
  total = total + Check(k)
  PRINT "after"; k; total
NEXT k
PRINT "not reached"

FUNCTION Check(n)
  Check = Inner(n) + 0
END FUNCTION

FUNCTION Inner(n)
  Inner = n
  IF n = 4 THEN PRINT "ending" : END
END FUNCTION
