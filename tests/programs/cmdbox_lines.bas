' Lines typed into the command box after the run, in the program's state.
X = 5
DIM A(3)
A(1) = 7
S$ = "text"
SUB Twice(n)
  PRINT "twice"; n * 2
END SUB
FUNCTION Sq(v)
  Sq = v * v
END FUNCTION
PRINT "ran"
