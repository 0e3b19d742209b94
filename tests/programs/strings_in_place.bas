' Strings cut, joined and compared by statements that run again and again: a variable
' given a part of itself, results passed on from one variable to the next, parts
' compared and counted, and the errors of each in the order the text gives them.
A$ = "The quick brown fox"
FOR I = 1 TO 3
  B$ = A$
  B$ = MID$(B$, 2)
  B$ = RIGHT$(B$, 5) + LEFT$(B$, I)
  C$ = B$ + B$
  B$ = B$ + "!"
  PRINT B$; "|"; C$; "|"; A$
NEXT
X$ = "one" : Y$ = "two"
FOR I = 1 TO 4
  Z$ = X$ + Y$
  X$ = Y$
  Y$ = Z$
NEXT
PRINT X$; " "; Y$; " "; Z$
FOR I = 1 TO 3
  N = (LEFT$(A$, 3) = "The") + (MID$(A$, 5, 5) < RIGHT$(A$, 3)) * 2 + (MID$(A$, I) > "f") * 4
  N = N + ("quick" <> MID$(A$, 4 + I, 5)) * 8
  PRINT N;
NEXT
PRINT
FOR I = 1 TO 3
  N = LEN(MID$(A$, I * 4)) + INSTR(A$, MID$(A$, 10 + I, 2)) * 100 + INSTR(A$, "o") * 10000
  PRINT N;
NEXT
PRINT
' A FUNCTION on the right of a joining changes the variable on its left.
Q$ = "a"
FOR I = 1 TO 3
  Q$ = Q$ + Bump$(I)
NEXT
PRINT Q$
CONST K$ = "k"
N = 7
FOR I = 1 TO 3
  ON ERROR SKIP
  B$ = MID$(A$, I - 1, 2)
  PRINT B$; "|"; MM.ERRMSG$; "|";
  ON ERROR SKIP
  B$ = MID$(A$, "x", 1 / (I - 2))
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  B$ = LEN(A$)
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  N = LEFT$(A$, I)
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  K$ = LEFT$(A$, I)
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  M = (MID$(A$, I - 1) = N) + LEN(N)
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  B$ = "x" + LEN(A$)
  PRINT MM.ERRMSG$
NEXT
' Joinings with a number on either side, and of several parts.
FOR I = 1 TO 3
  ON ERROR SKIP
  B$ = I + 2
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  B$ = I + "x"
  PRINT MM.ERRMSG$; "|";
  B$ = LEFT$(A$, I) + MID$(A$, 5, I) + "/" + CHR$(48 + I)
  PRINT B$
NEXT
' The same statement assigns a number in one call and a string in the next.
FOR I = 1 TO 4
  Shape I
NEXT
PRINT
PRINT B$; " "; K$; " "; N
SUB Shape(N)
  IF N MOD 2 = 0 THEN LOCAL W AS STRING ELSE LOCAL W
  ON ERROR SKIP
  W = LEFT$("abcd", N)
  PRINT W; MM.ERRMSG$; " ";
END SUB
FUNCTION Bump$(N)
  Q$ = "lost"
  Bump$ = CHR$(48 + N)
END FUNCTION
