' basrun's timeout while a FUNCTION waits in its own loop (here for a COM line that never
' comes) stops the run there and prints the console as at any other timeout.
OPEN "COM1:9600" AS #1
PRINT "waiting"
y = F()
PRINT "not after the timeout"
FUNCTION F()
  PRINT "in F"
  LINE INPUT #1, a$
  F = 1
END FUNCTION
