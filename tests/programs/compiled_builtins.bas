' Built-in calls in statements that run again and again give what their text gives:
' a name that is a number in one call and a string in the next, INSTR's pattern form
' storing the match length in the variable of the call it runs in, errors and angles.
FOR I = 1 TO 4
  Kinds I
NEXT
FOR I = 1 TO 4
  P = INSTR(T$, "b+", L)
  Q = INSTR(3, "xxabcab", U$) + INSTR(T$, U$)
  PRINT P; L; Q;
  T$ = T$ + "ab" : U$ = "ab"
NEXT
PRINT
Tally = 0
FOR I = 1 TO 4
  R = INSTR(1, "a" + STR$(I) + "bb", "b+", Tally) + CHOICE(I > 2, 10, 20)
  PRINT R; Tally;
NEXT
PRINT
FOR I = 1 TO 4
  ON ERROR SKIP
  S = SQR(2 - I) + LEN(MID$("abcdef", I, 2)) + ASC(CHR$(64 + I))
  IF MM.ERRNO THEN PRINT MM.ERRMSG$ ELSE PRINT S
  IF I = 2 THEN OPTION ANGLE DEGREES
  PRINT INT(SIN(90) * 1000); INT(COS(ATN(1)) * 1000)
NEXT
OPTION ANGLE RADIANS
FOR I = 1 TO 3
  ON ERROR SKIP
  W = MID$("abc", I - 1, 1) + "x"
  PRINT MM.ERRMSG$
  ON ERROR SKIP
  W = SIN(A$)
  PRINT MM.ERRMSG$
  IF I = 2 THEN A$ = "1"
NEXT
' Operators on a name that is a number in one call and a string in the next.
FOR I = 1 TO 4
  Ops I
NEXT
END
SUB Kinds(N)
  IF N MOD 2 = 0 THEN LOCAL V$ = "h" + STR$(N) ELSE LOCAL V = N * 3
  ON ERROR SKIP
  K = LEN(V$) + LEN(LEFT$(V$, 1) + RIGHT$(V$, 1)) + V
  PRINT K; MM.ERRMSG$; " ";
  ON ERROR SKIP
  Z$ = LEFT$(V$, N) + MID$("tavrino", N, 3)
  PRINT Z$; MM.ERRMSG$
END SUB
SUB Ops(N)
  IF N MOD 2 = 0 THEN LOCAL W AS STRING = "7" ELSE LOCAL W = N
  ON ERROR SKIP
  K = -W + 1
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = NOT W
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = 1 + W * 2
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = (W > 1) + (1 < W)
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = W + 1
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = SIN(W) + ABS(-W)
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = 5 \ (N - 2) + 7 MOD (N - 1) + (N << 70)
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = LEN(W + "x") + (W = "7") + (W <> "")
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = -2.5 \ 1 + 2.5 MOD 2 + (-3.5 AND 7) + 1E300 * 1E300 \ 1
  PRINT K; "|"; MM.ERRMSG$
  ON ERROR SKIP
  K = LEN(W) + INSTR(W, "7") + INSTR(S$, S$) + (W > "5") + ("5" < W) + ASC(LEFT$(W, 1))
  PRINT K; "|"; MM.ERRMSG$;
  ON ERROR SKIP
  K = VAL(MID$(W, 1, 1) + RIGHT$(W, 2)) + LEN(Nothing$) + (S$ = S$ + "")
  PRINT K; "|"; MM.ERRMSG$
  S$ = S$ + S$ + "ab"
END SUB
