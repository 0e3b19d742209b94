' A routine's level stays as its last call left it until another call takes the level:
' the same SUB again, a SUB with a LOCAL calling it one level down, a FUNCTION, a
' recursive SUB and a SUB without arguments each find their own parameters, and an
' error inside a SUB called again and again is reported at its own line.
T = 0
FOR R = 1 TO 3
  Add R
  Add R * 10
  Scratch R
  T = T + Twice(R)
  Down R
  Bare
NEXT R
PRINT T
FOR R = 1 TO 3
  Check R
NEXT R
END
SUB Add(N)
  T = T + N
END SUB
SUB Scratch(K)
  LOCAL N = K * 100
  Add N
END SUB
FUNCTION Twice(N)
  Twice = N * 2
END FUNCTION
SUB Down(N)
  IF N > 0 THEN Down N - 1
  T = T + N
END SUB
SUB Bare
  PRINT N;
END SUB
SUB Check(N)
  PRINT 10 \ (N - 3);
END SUB
