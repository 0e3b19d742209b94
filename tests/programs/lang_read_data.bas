' READ, DATA and RESTORE
DATA 1, "two", 3*4
READ a, b$, c
PRINT a; b$; c
DATA 5, hello world, x
x = 7
READ d$, e$, f
PRINT d$; "|"; e$; "|"; f
RESTORE
READ a
PRINT "again"; a
RESTORE later
READ g
PRINT g
later:
DATA 99
READ h
