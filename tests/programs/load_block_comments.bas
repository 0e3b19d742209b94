PRINT "before"
/* a block comment
FOR I = 1 TO 3 : PRINT "not run"
   SUB Hidden(a)
"unbalanced quote: and IF without END IF
*/
  /* one line */
PRINT "between"
/*
 CSUB Nothing
 notahexword
 END CSUB
   */   
' the form that always worked
PRINT "after"
X = 1 / 0 ' a line number that still counts after the comments
