' Lines typed into the command box after the run: a SUB or GOSUB called from a part of a
' single-line IF comes back to the parts after it, as in a program; EXECUTE's command
' too, typed or run by the program.
N = 1 : Q$ = CHR$(34)
EXECUTE "IF N THEN Mark " + Q$ + "p" + Q$ + " : PRINT " + Q$ + "after p" + Q$
PRINT "the statement after EXECUTE"
IF N THEN EXECUTE "IF N THEN Mark " + Q$ + "q" + Q$ + " : PRINT 1" : PRINT 2
EXECUTE "IF N = 0 THEN PRINT 0 ELSE GOSUB Tick : Mark " + Q$ + "r" + Q$ + " : PRINT 3"
FOR i = 1 TO 3
  EXECUTE "IF i MOD 2 THEN Mark STR$(i) : PRINT i * 10"
NEXT
' A ":" that separates two statements is still refused.
ON ERROR SKIP
EXECUTE "PRINT 4 : PRINT 5"
PRINT MM.ERRMSG$
' An error in a part after the return belongs to the EXECUTE line.
ON ERROR IGNORE
EXECUTE "IF N THEN Mark " + Q$ + "s" + Q$ + " : X = 1 / 0 : PRINT 6"
PRINT MM.ERRNO; MM.ERRLINE; " "; MM.ERRMSG$
ON ERROR ABORT
PRINT "ran"
END
Tick:
  PRINT "tick"
RETURN
SUB Mark(s$)
  PRINT "mark "; s$
END SUB
SUB Twice(s$)
  Mark s$ : Mark s$
END SUB
SUB Fine
  PRINT "fine"
END SUB
SUB Finish
  PRINT "finishing"
  END
END SUB
SUB Early
  IF N THEN EXIT SUB
  PRINT "not after EXIT SUB"
END SUB
