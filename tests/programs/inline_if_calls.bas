' A SUB or GOSUB called from a part of a single-line IF comes back to the parts after
' it in the same THEN or ELSE part, as on the board; then the statement after the IF.
N = 1
IF N THEN T = 1 : Mark "a" : U = 2
PRINT T; U
IF N THEN GOSUB Tick : PRINT "back from GOSUB"
IF N = 0 THEN PRINT "not this" ELSE Mark "b" : PRINT "ELSE goes on"
IF N = 0 THEN PRINT "not this" ELSE GOSUB Tick : PRINT "ELSE goes on after GOSUB"
' Several calls in one part, CALL among them.
IF N THEN Mark "c" : GOSUB Tick : CALL Mark("d") : PRINT "after all three"
' A call inside an IF nested in a part, and an IF nested after a call.
IF N THEN IF N > 0 THEN Mark "e" : PRINT "after the nested IF"
IF N THEN Mark "f" : IF N = 1 THEN PRINT "nested IF after the call"
' A GOTO after the call still jumps and ends the part.
IF N THEN Mark "g" : GOTO Skip : PRINT "not after GOTO"
PRINT "not past the GOTO"
Skip:
' EXIT SUB returns as END SUB does; a REM ends the part.
IF N THEN Early : PRINT "after EXIT SUB" : REM PRINT "a comment"
' A call in the last part leaves nothing to come back to.
IF N THEN PRINT "last"; : Mark "h"
' The same IF run many times.
C = 0 : K = 0
FOR I = 1 TO 6
  IF I MOD 2 THEN Count : C = C + 10 ELSE GOSUB Twice : C = C + 100
NEXT I
PRINT C; K
' A SUB whose IF calls itself: each level goes on with its own parts.
Down 3
PRINT
' Inside a FUNCTION, which runs its statements in a loop of its own.
PRINT Doubled(5)
' A wait after the call: the parts after it run once it is over.
IF N THEN Mark "i" : PAUSE 1 : PRINT "after PAUSE"
PRINT "after the PAUSE"
' END inside the SUB ends the program.
IF N THEN Finish : PRINT "not after END"
PRINT "not after END either"

Tick:
  PRINT "tick"
RETURN
Twice:
  K = K + 2
RETURN
SUB Mark(s$)
  PRINT "mark "; s$
END SUB
SUB Count
  K = K + 1
END SUB
SUB Early
  IF N THEN EXIT SUB
  PRINT "not after EXIT SUB"
END SUB
SUB Down(n)
  IF n > 0 THEN PRINT "down"; n : Down n - 1 : PRINT "up"; n
END SUB
FUNCTION Doubled(x)
  IF x THEN Mark "j" : Doubled = x * 2
END FUNCTION
SUB Finish
  PRINT "finishing"
  END
END SUB
