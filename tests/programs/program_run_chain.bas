' RUN , cmdline$ restarts with fresh variables and a clear console; CHAIN keeps both.
x = x + 1
IF MM.CMDLINE$ = "" THEN RUN , "abc"
PRINT "cmd="; MM.CMDLINE$; x
OPEN "part2.bas" FOR OUTPUT AS #1
PRINT #1, "PRINT x; MM.CMDLINE$"
CLOSE #1
x = 7
CHAIN "part2", "go"
