' The FLASH statement on the three slot files, and slot 3 shared with the library.
SUB Try(s$)
  ON ERROR SKIP 1
  EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
  ON ERROR ABORT
END SUB
q$ = CHR$(34)
Try "FLASH ERASE ALL"
Try "LIBRARY DELETE"
Try "FLASH SAVE 1"
Try "FLASH SAVE 1"
Try "FLASH OVERWRITE 1"
Try "FLASH SAVE 4"
Try "FLASH SAVE 0.4"
Try "FLASH SAVE 2.6"
Try "FLASH ERASE 2"
Try "FLASH LIST 2"
Try "FLASH LOAD 1"
Try "FLASH UF2"
Try "FLASH FOO"
Try "FLASH DISK 2"
Try "FLASH DISK LOAD 2"
OPEN "two.bas" FOR OUTPUT AS #1
PRINT #1, "PRINT " + q$ + "two" + q$ + "; k"
CLOSE #1
Try "FLASH DISK LOAD 2, " + q$ + "two.bas" + q$ + ", X"
Try "FLASH DISK LOAD 2, " + q$ + "none.bas" + q$
Try "FLASH DISK LOAD 2, " + q$ + "two.bas" + q$
Try "FLASH DISK LOAD 2, " + q$ + "two.bas" + q$
Try "FLASH DISK LOAD 2, " + q$ + "two.bas" + q$ + ", O"
Try "LIBRARY SAVE"
OPEN "lib.bas" FOR OUTPUT AS #1
PRINT #1, "SUB Hi : PRINT " + q$ + "hi" + q$ + " : END SUB"
CLOSE #1
Try "LIBRARY DISK LOAD " + q$ + "lib.bas" + q$
Try "FLASH ERASE 3"
Try "LIBRARY DISK LOAD " + q$ + "lib.bas" + q$
Try "FLASH LIST 3"
Try "FLASH ERASE 3"
Try "FLASH RUN 3"
Try "FLASH OVERWRITE 3"
Try "FLASH DISK LOAD 3, " + q$ + "two.bas" + q$ + ", O"
OPEN "list.txt" FOR OUTPUT AS #2
FLASH LIST #2
CLOSE #2
OPEN "list.txt" FOR INPUT AS #2
DO WHILE NOT EOF(#2)
  LINE INPUT #2, a$
  PRINT "file: "; a$
LOOP
CLOSE #2
FLASH LIST 2, ALL
LIBRARY DELETE
FLASH ERASE ALL
FLASH LIST
FLASH DISK LOAD 2, "two.bas"
k = 5
FLASH CHAIN 2
