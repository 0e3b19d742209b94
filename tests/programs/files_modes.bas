' Data files: PRINT # and reading back, line ends, APPEND, RANDOM and SEEK
OPEN "d.txt" FOR OUTPUT AS #1
PRINT #1, "A", "B"
PRINT #1, 42; -7
PRINT #1, "é€"; CHR$(255)
PRINT #1
PRINT #1, @(8, 8) "Y", 
PRINT #1, "Z"
CLOSE #1
OPEN "d.txt" FOR INPUT AS #1
PRINT LOF(#1); LOC(#1); EOF(#1)
DO WHILE NOT EOF(#1)
  LINE INPUT #1, L$
  PRINT "["; L$; "]"; LEN(L$)
LOOP
PRINT LOC(#1); EOF(#1)
CLOSE #1

' CR LF, CR, LF and no line end at the end
OPEN "ends.txt" FOR OUTPUT AS #2
PRINT #2, "A" + CHR$(13) + CHR$(10) + "B" + CHR$(13) + "C" + CHR$(10) + "D";
CLOSE #2
OPEN "ends.txt" FOR INPUT AS #2
FOR i = 1 TO 4 : LINE INPUT #2, L$ : PRINT L$; : NEXT : PRINT
ON ERROR SKIP : LINE INPUT #2, L$ : PRINT MM.ERRMSG$
CLOSE #2

' INPUT # drops the quotes around a part
OPEN "q.txt" FOR OUTPUT AS #3
PRINT #3, CHR$(34) + "Bob" + CHR$(34) + ", 42, " + CHR$(34) + "x"
CLOSE #3
OPEN "q.txt" FOR INPUT AS #3
INPUT #3, N$, A, Q$
PRINT N$; A; " "; Q$
CLOSE #3

' APPEND creates, then writes at the end or where SEEK puts it; RANDOM reads and writes
OPEN "r.txt" FOR APPEND AS #3 : PRINT LOF(#3); : PRINT #3, "hello"; : CLOSE #3
OPEN "r.txt" FOR APPEND AS #3 : PRINT #3, "!"; : PRINT LOF(#3); LOC(#3)
SEEK #3, 1 : PRINT #3, "H"; : CLOSE #3
OPEN "r.txt" FOR RANDOM AS #3
SEEK #3, 0 : PRINT LOC(#3); " "; INPUT$(2, #3); LOC(#3)
SEEK #3, 3 : PRINT #3, "LL";
PRINT INPUT$(1, #3); LOC(#3)
SEEK #3, -5 : PRINT INPUT$(100, #3); EOF(#3)
PRINT #3, "+"; : PRINT LOF(#3); EOF(#3)
SEEK #3, 7 : PRINT INPUT$(1, #3); " "; INPUT$(0, #3); "|"; INPUT$(5, #3); "|"
CLOSE #3
OPEN "COM3" FOR OUTPUT AS #4 : CLOSE #4 : PRINT DIR$("com*")
