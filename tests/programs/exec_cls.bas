PRINT "cleared"
PRINT "pending";
CLS
PRINT "after CLS"
