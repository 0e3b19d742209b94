' Declarations run once before the first statement; the run declares them again.
PRINT "K is"; K
CONST K = 7
DIM A(2)
A(1) = 5 : PRINT "A(1) is"; A(1)
SUB Never
  DIM Inside(3)
END SUB
