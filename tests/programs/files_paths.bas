MKDIR "logs" : CHDIR "logs"
OPEN "../../x.txt" FOR OUTPUT AS #1
PRINT #1, "A", "B" : PRINT #1, 42 : CLOSE #1
OPEN "A:\x.txt" FOR INPUT AS #2
LINE INPUT #2, L$ : INPUT #2, N
PRINT CWD$; " "; L$; "|"; N; "|"; LOF(#2); "|"; EOF(#2)
