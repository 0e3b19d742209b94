' Long strings and files: LONGSTRING PRINT #n and LINPUT
DIM s%(4), t%(40)
LONGSTRING APPEND s%(), "first"
OPEN "ls.txt" FOR OUTPUT AS #1
LONGSTRING PRINT #1, s%()
LONGSTRING PRINT #1, s%();
PRINT #1, "!"
ON ERROR SKIP : PRINT LINPUT(t%(), #1, 5)
PRINT MM.ERRMSG$
CLOSE #1
OPEN "ls.txt" FOR INPUT AS #1
PRINT LINPUT(t%(), #1, 7); LLEN(t%())
PRINT LINPUT(t%(), 1, 100); LLEN(t%()); EOF(#1)
FOR i = 1 TO LLEN(t%()) : PRINT LGETBYTE(t%(), i - 1); : NEXT : PRINT
CLOSE #1
' What LINPUT reads is consumed even when it does not fit, up to the file's end
OPEN "big.txt" FOR OUTPUT AS #1 : PRINT #1, STRING$(300, "x"); : CLOSE #1
OPEN "big.txt" FOR INPUT AS #1
ON ERROR SKIP : PRINT LINPUT(s%(), #1, 100)
PRINT MM.ERRMSG$; LLEN(s%()); LOC(#1)
PRINT LINPUT(s%(), #1, 27); LLEN(s%()); LOC(#1)
DIM small%(2)
ON ERROR SKIP : n = LINPUT(small%(), #1, 100)
PRINT MM.ERRMSG$; LLEN(small%()); LOC(#1)
ON ERROR SKIP : n = LINPUT(small%(), #1, 500)
PRINT MM.ERRMSG$; LOC(#1); EOF(#1)
CLOSE #1
ON ERROR SKIP : LONGSTRING PRINT #1, s%()
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT LINPUT(s%(), #1, 1)
PRINT MM.ERRMSG$
