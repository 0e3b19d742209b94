' A FUNCTION runs its statements in a loop of its own, called again and again: a PAUSE
' inside it waits there, and an error inside it is skipped or reported at its own line.
FOR R = 1 TO 3
  PRINT Slow(R);
NEXT R
PRINT
FOR R = 1 TO 3
  ON ERROR SKIP
  PRINT Inv(R - 2);
  PRINT MM.ERRNO;
NEXT R
PRINT
PRINT Inv(0)
PRINT "not reached"
END

FUNCTION Slow(N)
  PAUSE 5
  Slow = N + 1
END FUNCTION

FUNCTION Inv(N)
  Inv = 1 / N
END FUNCTION
