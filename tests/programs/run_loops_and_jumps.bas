' Loops, jumps and single-line IFs of the run loop
X = 0
DO : X = X + 1 : LOOP UNTIL X >= 5
PRINT "after DO UNTIL"; X
DO WHILE X < 8
  X = X + 1
LOOP
PRINT "after DO WHILE"; X
N = 0
Again: N = N + 1
IF N < 3 THEN GOTO Again ELSE PRINT "N is"; N
IF N = 3 THEN 100
PRINT "skipped"
100 PRINT "at line 100"
IF 0 THEN PRINT "no" ELSE PRINT "else part" : PRINT "second part"
DO
  N = N + 1
  IF N >= 6 THEN EXIT DO
LOOP
PRINT "exit at"; N
I = 0
WHILE I < 3 : I = I + 1 : WEND
PRINT "while"; I
IF I = 3 THEN
  PRINT "block IF"
ELSEIF I = 4 THEN
  PRINT "wrong"
ELSE
  PRINT "wrong too"
END IF
END
PRINT "never"
