' FOR loops stepped many times by the same NEXT: the variable keeps its own kind, a
' negative step counts down, and a NEXT whose name comes to mean another variable (a
' LOCAL made inside the loop) no longer finds the loop.
FOR R = 1 TO 4
  S = 0
  FOR N% = 1 TO 3 STEP 0.6
    S = S * 10 + N%
  NEXT N%
  C = 0
  FOR X = 1 TO 0 STEP -0.25
    C = C + 1
  NEXT X
  PRINT S; N%; C; X * 4
NEXT R
FOR I = 1 TO 2
  Hide
NEXT I
SUB Hide
  FOR I = 1 TO 5
    PRINT I
    IF I = 4 THEN LOCAL I
  NEXT I
END SUB
