' EXECUTE runs one statement given as text.
Q$ = CHR$(34)
EXECUTE "PRINT " + Q$ + "a:b" + Q$
C$ = "X = 4"
EXECUTE C$
PRINT X
EXECUTE ""
EXECUTE "  "
EXECUTE "GOSUB Sub1"
PRINT "back"
EXECUTE "PRINT 1 : PRINT 2"
PRINT "never"
END
Sub1:
  PRINT "in sub1"
  RETURN
