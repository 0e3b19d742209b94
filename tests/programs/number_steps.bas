' Expressions of numbers only, run again and again from their compiled form, give what
' their text gives: integers kept exact, each kind of variable stored into, errors in
' order, and RND drawn once when a name in its expression holds a string on some runs.
CONST K = 5
a% = 9223372036854775805
FOR I = 1 TO 3
  a% = a% + 1 : n% = I * 2.5
  PRINT a%; -a%; NOT (I - 2); n%; (I << 62) >> 62; I / 2 ^ I
NEXT
FOR I = 1 TO 3
  ON ERROR SKIP
  K = I + 1
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  s$ = I * 2
  PRINT MM.ERRMSG$; "|";
  ON ERROR SKIP
  q = 10 / (I - 2) + SQR(I - 3)
  PRINT MM.ERRMSG$; "|"; q
NEXT
r = 0
RANDOMIZE 9
FOR I = 1 TO 6
  Draw I
NEXT
x = RND(1)
RANDOMIZE 9
FOR I = 1 TO 7
  y = RND(1)
NEXT
PRINT x = y
END
SUB Draw(N)
  IF N MOD 2 = 1 OR N = 2 THEN LOCAL W = 0 ELSE LOCAL W AS STRING = "7"
  ON ERROR SKIP
  r = RND(1) + W
  PRINT MM.ERRMSG$; "|";
END SUB
