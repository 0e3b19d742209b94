10 REM Old-style menu program with line numbers, GOSUB and ON ... GOTO
20 DIM T(3)
30 LET S = 0 : LET G = 0
40 PRINT "1) Add  2) Guess  3) Table  4) Quit"
50 INPUT "Choice"; C
60 IF C < 1 OR C > 4 THEN PRINT "Pick 1 to 4" : GOTO 40
70 ON C GOTO 100, 200, 300, 400
100 REM ---- add two numbers
110 INPUT "Two numbers"; A, B
120 GOSUB 1000
130 PRINT A; " +"; B; " ="; R
140 GOTO 40
200 REM ---- guess the number
210 READ N
220 G = G + 1
230 INPUT "Your guess"; X
240 IF X = N THEN PRINT "Right in"; G; " tries!" : GOTO 40
250 IF X < N THEN PRINT "Higher" ELSE PRINT "Lower"
260 RESTORE 900
270 GOTO 210
300 REM ---- squares and cubes through a GOSUB with a label
310 FOR I = 1 TO 3
320 GOSUB Powers
330 NEXT I
340 ON 2 GOSUB 1100, 1200
350 GOTO 40
400 PRINT "Bye after"; G; " guesses, total"; S
410 END
900 DATA 37
1000 REM ---- add, keeping a running total
1010 R = A + B : S = S + R
1020 RETURN
1100 PRINT "never" : RETURN
1200 PRINT "Second of ON 2 GOSUB" : RETURN
Powers:
  T(I) = I * I
  PRINT I, T(I), I ^ 3
  RETURN
