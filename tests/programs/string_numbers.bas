' Numbers made from strings by LEN, VAL, ASC and INSTR inside number expressions, each
' statement run often enough to be replayed: the texts change between runs, a name
' changes its kind from one call to the next, a name is not declared at all, and RND
' sits beside them. The numbers LEFT$ and MID$ take are worked out the same way, and a
' name compared with a text holds a string in some calls and a number in others.
A$ = "abc"
FOR I = 1 TO 5
  N = LEN(A$) * 10 + INSTR(A$, "c") - ASC(A$) + VAL("1.5")
  M% = VAL(MID$(A$, 4)) + LEN("xy") + INSTR("hello", "l")
  PRINT N; M%; "|";
  A$ = A$ + STR$(I)
NEXT
PRINT
FOR I = 1 TO 6
  Kinds I
NEXT
PRINT
' Q$ and U$ are never assigned: they read as empty texts, and stay undeclared.
FOR I = 1 TO 4
  N = LEN(Q$) + INSTR(Q$, "a") + I
  PRINT N;
NEXT
PRINT
DIM R(5)
RANDOMIZE 7
FOR I = 1 TO 5 : R(I) = RND : NEXT
RANDOMIZE 7
FOR I = 1 TO 5
  X = RND * (LEN(U$) + INSTR(A$, "a"))
  PRINT X = R(I);
NEXT
PRINT
FOR I = 1 TO 5
  N = -1
  ON ERROR SKIP
  N = 6 / (I - 4) + LEN(A$)
  PRINT N; "|";
  B$ = "-"
  ON ERROR SKIP
  B$ = LEFT$(A$, 6 / (I - 4) + I)
  PRINT B$; "|";
NEXT
PRINT
FOR I = 1 TO 4
  ON ERROR SKIP
  N = LEN(A$) + A$
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  N = INSTR(A$, I) + 1
  PRINT MM.ERRMSG$; "|";
NEXT
PRINT
SUB Kinds(K)
  IF K MOD 2 = 0 THEN LOCAL W AS STRING ELSE LOCAL W
  IF K MOD 2 = 1 THEN W = K
  IF K MOD 2 = 0 THEN W = "a f" + STR$(K)
  N = -1
  ON ERROR SKIP
  N = LEN(W) + INSTR("a four a f6", W) * 100
  PRINT N; MM.ERRMSG$; "|";
  B$ = "-"
  ON ERROR SKIP
  B$ = MID$("abcdef", W + 1, 2)
  PRINT B$; MM.ERRMSG$; "|";
  N = -1
  ON ERROR SKIP
  N = (W >= "a f4") * 2 + (K > 4)
  PRINT N; MM.ERRMSG$; "|";
END SUB
