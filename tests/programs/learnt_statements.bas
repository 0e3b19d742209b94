' Statements run many times go on meaning what their text says: jumps, loops, block IFs,
' their errors and the lines those are reported at.
C = 0
FOR I = 1 TO 3
  FOR J = 1 TO 4
    GOSUB Count
  NEXT J
NEXT I
PRINT C; I; J
K = 0
DO
  K = K + 1
  IF K MOD 3 THEN
    C = C + 1
  ELSE
    C = C - 10
  END IF
  IF K >= 9 THEN EXIT DO
LOOP
D = 0
WHILE D < 5
  D = D + 1
WEND
PRINT C; K; D
S$ = ""
DO WHILE LEN(S$) < 4
  S$ = S$ + "ab"
LOOP
N = 0
DO
  N = N + 1
  IF N MOD 2 THEN S$ = S$ + "o" ELSE S$ = S$ + "e" : N = N + 0
LOOP UNTIL N = 5
PRINT S$; N
' A FOR and NEXT run again in recursive calls step each call's own LOCAL variable.
Walk 3
PRINT W
' A GOSUB that nests too deeply fails where it stands, also once it has been learnt.
ON ERROR IGNORE
GOSUB Down
PRINT Depth; Back; MM.ERRNO; MM.ERRMSG$
ON ERROR ABORT
' Back into a loop that has ended: its NEXT has no FOR any more.
FOR Q = 1 TO 3
Inside:
  T = T + Q
NEXT Q
PRINT T
IF T < 10 THEN GOTO Inside
PRINT "not reached"
END
Count:
  C = C + 1
RETURN
Down:
  Depth = Depth + 1
  GOSUB Down
  Back = Back + 1
RETURN
SUB Walk(N)
  LOCAL K
  FOR K = 1 TO N STEP 1
    W = W * 10 + K
    IF N > 1 THEN Walk N - 1
  NEXT K
END SUB
