' CALL with the SUB's name in a string
SUB Greet who$
  PRINT "hello "; who$
END SUB
SUB NoArgs
  PRINT "no arguments"
END SUB
n$ = "greet"
CALL n$, "world"
CALL "Greet", "there"
CALL "NoArgs"
' the form that always worked
CALL Greet "you"
CALL "Nowhere", 1
