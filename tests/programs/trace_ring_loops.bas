' The trace ring keeps one entry per visit of a line, however its statements run.
S = 0
FOR I = 1 TO 3
  S = S + I : T = S
NEXT I
FOR J = 1 TO 2 : S = S + J : NEXT J
Add
TRACE LIST 12
PRINT S
SUB Add
  S = S * 2
END SUB
