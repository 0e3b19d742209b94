' A TAB column below 1 is column 1, however far below (it once aborted Tavrino).
PRINT TAB(-1E19); "x"
PRINT TAB(-2^63); "y"
PRINT "ab"; TAB(0); "c"; TAB(-5); "d"
PRINT TAB(3); "z"
PRINT "end"
