' LIBRARY LOAD in a running program installs the library and starts the program again
' with its command line; loading the same text again changes nothing.
q$ = CHR$(34)
IF MM.CMDLINE$ <> "" THEN
  OPEN "runs.txt" FOR APPEND AS #1
  PRINT #1, "run " + MM.CMDLINE$
  CLOSE #1
ENDIF
IF MM.CMDLINE$ = "" THEN
  OPEN "runs.txt" FOR OUTPUT AS #1 : CLOSE #1
  OPEN "lib.bas" FOR OUTPUT AS #1
  PRINT #1, "' the library"
  PRINT #1, "SUB Hi(a$)"
  PRINT #1, "  PRINT   " + q$ + "hi  " + q$ + "; a$   ' greet"
  PRINT #1, "END SUB"
  CLOSE #1
  OPEN "more.bas" FOR OUTPUT AS #1
  PRINT #1, "CONST LibVersion = 2"
  CLOSE #1
  LIBRARY DELETE
  RUN , "again"
ENDIF
LIBRARY LOAD "lib", "more.bas"
EXECUTE "Hi MM.CMDLINE$"
OPEN "runs.txt" FOR INPUT AS #1
DO WHILE NOT EOF(#1)
  LINE INPUT #1, a$
  PRINT a$
LOOP
CLOSE #1
PRINT LibVersion
LIBRARY LIST
OPEN "out.txt" FOR OUTPUT AS #1
LIBRARY LIST #1
CLOSE #1
PRINT "file bytes"; MM.INFO(FILESIZE "out.txt")
LIBRARY DISK SAVE "copy.lib"
ON ERROR SKIP 1
LIBRARY LOAD "none"
PRINT MM.ERRMSG$
ON ERROR SKIP 1
LIBRARY DISK FOO
PRINT MM.ERRMSG$
ON ERROR SKIP 1
LIBRARY FOO
PRINT MM.ERRMSG$
LIBRARY DELETE
LIBRARY LIST
ON ERROR SKIP 1
LIBRARY DISK SAVE "x"
PRINT MM.ERRMSG$
