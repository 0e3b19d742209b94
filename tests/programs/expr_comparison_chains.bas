PRINT 1 = 1 = 1; 2 = 2 = 2; 3 > 2 > 1; 1 < 2 < 3
A = 0 : B = 5 : C = 5
A = B = C
PRINT A
PRINT 3 =< 3; 3 => 4; 2 =<1; 5=>5
IF 4 => 2 AND 1 =< 1 THEN PRINT "board spelling"
SELECT CASE 7
  CASE IS => 8 : PRINT "no"
  CASE IS =< 7 : PRINT "case =<"
END SELECT
PRINT NOT 1 = 2; 1 + 1 = 2 * 1; "a" < "b" = 1
' the forms that always worked
PRINT 3 <= 3; 3 >= 4; 1 <> 2; (1 = 1) = 1
PRINT "a" = 1 = 1
