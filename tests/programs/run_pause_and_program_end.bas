T = TIMER
PAUSE 30
IF TIMER - T >= 30 THEN PRINT "waited" ELSE PRINT "too short"
PRINT "last line"
