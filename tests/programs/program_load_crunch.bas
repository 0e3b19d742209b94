' LOAD file$, C, R crunches the file into an untitled program and runs it.
OPEN "p2.bas" FOR OUTPUT AS #1
PRINT #1, "' note"
PRINT #1, ""
PRINT #1, CHR$(9) + "  PRINT " + CHR$(34) + "a  b" + CHR$(34) + ";   1   ' x"
PRINT #1, "REM y"
PRINT #1, "rem"
PRINT #1, "REMARK = 1"
PRINT #1, "PRINT " + CHR$(34) + "it's" + CHR$(34) + " ' it is"
PRINT #1, "LIST"
CLOSE #1
LOAD "p2", C, R
