' EXIT FOR and CONTINUE FOR on the path of a FOR's second NEXT act on that loop
FOR o = 1 TO 3
  FOR i = 1 TO 5
    IF i >= 2 THEN GOTO p2
  NEXT i
  GOTO cont
p2:
  IF i = 4 THEN EXIT FOR
  NEXT i
cont:
  PRINT "o"; o; " i"; i
NEXT o
PRINT "end o"; o
n = 0
FOR i = 1 TO 6
  IF i > 1 THEN GOTO q2
NEXT i
q2:
IF i MOD 2 = 0 THEN CONTINUE FOR
n = n + i
NEXT i
PRINT "n"; n
