REM note: more
PRINT "ok"
PRINT 1 : REM note: PRINT 2
PRINT 3 : rem: PRINT 4
X = 0
IF X = 0 THEN REM nothing: PRINT "not run"
IF X = 1 THEN PRINT "no" ELSE REM a: PRINT "not run"
IF X = 0 THEN PRINT 5 : REM c: PRINT "not run"
REMARK = 6 : PRINT REMARK
PRINT "REM: in quotes" ' and a: comment
10 REM numbered: line
PRINT 7 ' the form that always worked: PRINT 8
