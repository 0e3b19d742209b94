PRINT "start"
X = 5 \ 0.4
PRINT "never"
