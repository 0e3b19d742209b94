' A launcher: runs commands typed as text with EXECUTE, writes two small programs to
' drive A:, then CHAINs to the first, which keeps the variables and RUNs the second.
' RUN clears the console, so stage 2 reports into a file that stage 3 shows.
OPTION EXPLICIT
DIM cmd$, i%, q$ = CHR$(34)
DIM counter% = 5, owner$ = "launcher"

' Commands kept as text, run one by one
FOR i% = 1 TO 4
  READ cmd$
  PRINT "> "; cmd$
  EXECUTE cmd$
NEXT i%
PRINT "counter is now"; counter%
ON ERROR SKIP
EXECUTE "PRINT 1 : PRINT 2"
PRINT "refused: "; MM.ERRMSG$
DATA "PRINT 6 * 7", "counter% = counter% * 3", "INC counter%, 2", "Greet owner$"

SUB Greet who$
  PRINT "Greetings, "; who$; ": the counter holds"; counter%
END SUB

OPEN "A:/stage2.bas" FOR OUTPUT AS #1
PRINT #1, "' second stage: the variables of the launcher are still here"
PRINT #1, "OPEN " + q$ + "report.txt" + q$ + " FOR OUTPUT AS #2"
PRINT #1, "PRINT #2, " + q$ + "Stage 2 got [" + q$ + " + MM.CMDLINE$ + " + q$ + "]" + q$
PRINT #1, "PRINT #2, owner$; counter%"
PRINT #1, "CLOSE #2"
PRINT #1, "n = VAL(FIELD$(MM.CMDLINE$, 2, " + q$ + " " + q$ + "))"
PRINT #1, "RUN " + q$ + "stage3" + q$ + ", STR$(n * 2) + " + q$ + " from stage 2" + q$
CLOSE #1
OPEN "A:/stage3.bas" FOR OUTPUT AS #1
PRINT #1, "OPEN " + q$ + "report.txt" + q$ + " FOR INPUT AS #1"
PRINT #1, "DO WHILE NOT EOF(#1) : LINE INPUT #1, a$ : PRINT a$ : LOOP"
PRINT #1, "CLOSE #1"
PRINT #1, "PRINT " + q$ + "Stage 3 got [" + q$ + " + MM.CMDLINE$ + " + q$ + "]" + q$
PRINT #1, "PRINT " + q$ + "after RUN the old variables are gone:" + q$ + "; LEN(owner$); counter%"
PRINT #1, "PRINT " + q$ + "Double:" + q$ + "; VAL(MM.CMDLINE$) / 2"
CLOSE #1
PRINT "Launcher got ["; MM.CMDLINE$; "]"
CHAIN "A:/stage2", "steps 21"
PRINT "not reached"
