' The parts of a single-line IF after one that waits run once the wait is over, as on
' the board; a tick interrupt runs during the waits as usual.
SETTICK 3, Tick
N = 1
IF N THEN PRINT "a"; : PAUSE 20 : PRINT "b"
IF N = 0 THEN PRINT "not this" ELSE PAUSE 10 : PRINT "ELSE goes on"
IF N THEN INPUT "x"; X : PRINT "x ="; X
IF N THEN LINE INPUT "line? ", L$ : PRINT "got "; L$
IF N THEN EXECUTE "PAUSE 10" : PRINT "after EXECUTE"
Q$ = CHR$(34)
IF N THEN EXECUTE "IF 1 THEN PAUSE 10 : PRINT " + Q$ + "inner" + Q$ : PRINT "outer"
EXECUTE "IF N THEN PAUSE 10 : PRINT " + Q$ + "EXECUTE alone" + Q$
' Two waits, and calls between them.
IF N THEN Mark "c" : PAUSE 10 : Mark "d" : PAUSE 10 : PRINT "after both"
IF N THEN GOSUB Waits : PRINT "after a GOSUB that waits"
IF N THEN PAUSE 10 : IF N THEN PAUSE 10 : PRINT "nested"
' The same IF run many times, in a SUB and in a FUNCTION.
FOR I = 1 TO 3
  IF I THEN PAUSE 1 : C = C + I
NEXT I
PRINT C
C = 0
FOR I = 1 TO 200
  IF I MOD 2 THEN PAUSE 0 : C = C + 1 ELSE PAUSE 0 : D = D + 1 : E = E + 1
NEXT I
PRINT C; D; E
Twice 4
PRINT Waited(3)
' A jump after the wait still jumps; END still ends.
IF N THEN PAUSE 10 : GOTO Skip : PRINT "not after GOTO"
PRINT "not past the GOTO"
Skip:
SETTICK 0, 0
PRINT "ticks ran:"; T > 0
IF N THEN PAUSE 1 : END : PRINT "not after END"
PRINT "not after END either"

Tick:
  T = T + 1
IRETURN
Waits:
  PAUSE 5
RETURN
SUB Mark(s$)
  PRINT "mark "; s$
END SUB
SUB Twice(k)
  IF k THEN PAUSE 5 : PRINT "twice"; k * 2
END SUB
FUNCTION Waited(k)
  IF k THEN PAUSE 5 : Waited = k * 2
END FUNCTION
