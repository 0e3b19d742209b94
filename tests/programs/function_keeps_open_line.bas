' A FUNCTION that runs long (past a slice of the event loop) leaves the console's open
' line open: "a" and "b" stay on one line however fast the machine is.
PRINT "a";
x = Slow(1)
PRINT "b"; x
PRINT "c"; Slow(2); "d"
FUNCTION Slow(n)
  LOCAL i, t
  FOR i = 1 TO 3000000
    t = t + 1
  NEXT
  Slow = n
END FUNCTION
