' A FORMAT$ field is padded in full; past the longest string a program may build
' (1000000 characters, as for STR$) it is an error, and so is a PRINT column past it.
A$ = FORMAT$(7, "%0200000d")
PRINT LEN(A$); " "; LEFT$(A$, 2); RIGHT$(A$, 2)
PRINT LEN(FORMAT$(-1, "x%-1000000d|")); LEN(FORMAT$(1, "%200000.1f"))
ON ERROR SKIP
B$ = FORMAT$(1, "%1000001d")
PRINT MM.ERRMSG$
ON ERROR SKIP
B$ = STR$(1, 1000001)
PRINT MM.ERRMSG$
ON ERROR SKIP
PRINT "lost"; TAB(1000002); "x"
PRINT MM.ERRMSG$
ON ERROR SKIP
PRINT "lost"; @(8000008) "x"
PRINT MM.ERRMSG$
PRINT "end"
