' SAVE CONTEXT parks the globals; LOAD CONTEXT brings them back.
A = 1 : B$ = "bee"
DIM C(2)
FOR k = 0 TO 2 : C(k) = k * 10 : NEXT
T = C(1) + C(2)
SAVE CONTEXT CLEAR
Y = 42
PRINT Y
LOAD CONTEXT
PRINT A; B$; C(1); C(2)
C(2) = 99
PRINT C(2)
' The open loop's variable is found again in the loaded globals.
FOR I = 1 TO 3
  SAVE CONTEXT
  LOAD CONTEXT
  PRINT I;
NEXT
PRINT
SUB InSub
  SAVE CONTEXT
END SUB
