FOR N = 0 TO 7
  SELECT CASE N
    CASE 1, 2
      PRINT N; " one or two"
    CASE 3 TO 5
      PRINT N; " three to five"
    CASE IS >= 7
      PRINT N; " seven or more"
    CASE ELSE
      PRINT N; " else"
  END SELECT
NEXT
SELECT CASE "b"
  CASE IS < "c" : PRINT "b < c"
END SELECT
SELECT CASE 9
  CASE 1
    PRINT "no"
END SELECT
PRINT "after"
SELECT CASE 1
  CASE "1"
END SELECT
