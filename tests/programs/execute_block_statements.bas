' A block statement given to EXECUTE has no block around it: refused, never a jump.
' (SUB and DO WHILE 0 once followed the EXECUTE line's own link and ran the program again.)
PRINT "start"
FOR I = 1 TO 2
  FOR Each = 1 TO 6
    ON ERROR SKIP
    EXECUTE MID$("SUB X     DO WHILE 0ELSE      LOOP      IF 0 THEN CASE 1    ", Each * 10 - 9, 10)
    PRINT MM.ERRMSG$
  NEXT
NEXT
EXECUTE "IF 1 THEN PRINT " + CHR$(34) + "single-line IF runs" + CHR$(34)
EXECUTE "FUNCTION F"
PRINT "never"
