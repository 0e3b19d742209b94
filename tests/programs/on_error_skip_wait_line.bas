' ON ERROR SKIP counts a single-line IF that waits or calls once: the parts run after
' the wait or the return are the rest of the same statement.
ON ERROR SKIP 1
IF 1 THEN PAUSE 3 : PRINT "a"; : Y = 1 / 0 : PRINT "never"
PRINT "after"; MM.ERRNO
ON ERROR SKIP 2
IF 1 THEN PAUSE 3 : A = 1
X = 1 / 0
PRINT "next line"; MM.ERRNO
ON ERROR SKIP 1
IF 1 THEN S : PRINT "b"; : Y = 1 / 0 : PRINT "never"
PRINT "after the call"; MM.ERRNO
ON ERROR SKIP 1
IF 1 THEN PAUSE 2 : PAUSE 2 : PRINT "c";
X = 1 / 0
PRINT "not reached"
END
SUB S
END SUB
