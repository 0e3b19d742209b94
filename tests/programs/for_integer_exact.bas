' An integer loop variable with a whole step counts in integers: exact past 2^53 (the
' loop used to stand still there), and a step past the largest or smallest integer ends
' the loop. A fractional step or limit keeps the float rules.
FOR i% = 9007199254740990 TO 9007199254740993 : PRINT i%; : NEXT : PRINT
b% = 9007199254740993
FOR k = 1 TO 2
  FOR i% = b% - 1 TO b% : PRINT i%; : NEXT : PRINT i%
NEXT
DIM a%(2)
FOR a%(1) = 9007199254740991 TO 9007199254740993 : PRINT a%(1); : NEXT : PRINT a%(1)
FOR i% = 9223372036854775805 TO 9223372036854775807 : PRINT i%; : NEXT : PRINT i%
FOR i% = -9223372036854775806 TO -9223372036854775808 STEP -1 : PRINT i%; : NEXT : PRINT
FOR i% = 1 TO 1E30 STEP 4611686018427387904 : PRINT i%; : NEXT : PRINT i%
FOR i% = 1 TO 3.7 : PRINT i%; : NEXT : PRINT i%
FOR i% = 5 TO 1.2 STEP -2 : PRINT i%; : NEXT : PRINT i%
FOR i% = 1 TO 2 STEP 0.5 : PRINT i%; : NEXT : PRINT i%
FOR i% = 3 TO 1 : PRINT "never"; : NEXT : PRINT i%
