' INPUT and LINE INPUT answered from the .in file
INPUT "Name"; n$ : PRINT "Hi " + n$
INPUT "Two numbers", a, b
PRINT a + b
PRINT "x";
INPUT c%
PRINT c%
LINE INPUT "Line: "; l$
PRINT "[" + l$ + "]"
INPUT q
PRINT q
