PRINT "before pause"
PAUSE 30
PAUSE 2.5 : PRINT "after pause"
PRINT "last line";
