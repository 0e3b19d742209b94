' A FUNCTION that runs a SELECT CASE of its own, called while a SELECT CASE works out
' its value or tests a CASE: each SELECT keeps its own value.
SELECT CASE "a" + G$()
  CASE "ab" : PRINT "outer ab"
  CASE ELSE : PRINT "outer else"
END SELECT
SELECT CASE 2
  CASE IS > Pick(1) : PRINT "2 > 1"
END SELECT
SELECT CASE "b"
  CASE "a", G$() : PRINT "b in the list"
  CASE ELSE : PRINT "not b"
END SELECT
SELECT CASE 1
  CASE Pick(0) TO Pick(2) : PRINT "1 in 0 to 2"
END SELECT
' Nested: the inner SELECT's value from a FUNCTION too, inside a CASE of the outer.
SELECT CASE Pick(3)
  CASE 3
    SELECT CASE G$() + G$()
      CASE "bb" : PRINT "inner bb"
    END SELECT
    PRINT "outer 3 goes on"
  CASE ELSE : PRINT "not 3"
END SELECT
' Recursion through the SELECT's own expression and through a CASE's statements.
PRINT Fact(6); Depth(5)
' A FUNCTION or GOSUB that leaves its SELECT by EXIT FUNCTION or RETURN closes it: run
' many times, no SELECT stays open.
k = 0 : m = 0
FOR i = 1 TO 50
  SELECT CASE Early(i MOD 3)
    CASE 1 : k = k + 1
    CASE ELSE : k = k + 100
  END SELECT
  GOSUB Halve
NEXT
PRINT k; m
' The same inside a CASE list: the later CASEs still test the outer value.
SELECT CASE 7
  CASE Early(0) : PRINT "not 1"
  CASE 7 : PRINT "seven"
END SELECT
END
Halve:
  SELECT CASE i MOD 2
    CASE 0 : m = m + 1 : RETURN
  END SELECT
  m = m + 10
RETURN
FUNCTION G$()
  SELECT CASE 1
    CASE 1 : G$ = "b"
  END SELECT
END FUNCTION
FUNCTION Pick(n)
  SELECT CASE n
    CASE 0 : Pick = 0
    CASE ELSE : Pick = n
  END SELECT
END FUNCTION
FUNCTION Fact(n)
  SELECT CASE Pick(n)
    CASE IS <= 1 : Fact = 1
    CASE ELSE : Fact = n * Fact(n - 1)
  END SELECT
END FUNCTION
FUNCTION Depth(n)
  SELECT CASE n
    CASE 0 : Depth = 0
    CASE ELSE
      SELECT CASE Depth(n - 1)
        CASE IS >= 0 : Depth = n + Depth(n - 1)
      END SELECT
  END SELECT
END FUNCTION
FUNCTION Early(n)
  SELECT CASE n
    CASE 0 : Early = 1 : EXIT FUNCTION
  END SELECT
  Early = 2
END FUNCTION
