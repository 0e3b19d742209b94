PRINT "kept";
PRINT "lost"; "A" + 1
