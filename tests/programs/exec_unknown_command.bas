PRINT "before"
Frobnicate 1, 2
PRINT "after"
