' Arrays as large as a program asks for: no board's RAM is counted, only a bound that
' keeps the PC safe. A(2000, 2000) has 4,004,001 elements and works as a small one.
DIM A(2000, 2000), SMALL(20, 20)
FOR i = 0 TO 20 STEP 5
  FOR j = 0 TO 20 STEP 4
    A(i * 100, j * 100) = i * 1000 + j : SMALL(i, j) = i * 1000 + j
  NEXT
NEXT
same = 1
FOR i = 0 TO 20 STEP 5
  FOR j = 0 TO 20 STEP 4
    IF A(i * 100, j * 100) <> SMALL(i, j) THEN same = 0
  NEXT
NEXT
PRINT same; A(2000, 2000); A(1500, 1200); MATH(SUM A()); MATH(SUM SMALL())
ON ERROR SKIP : PRINT A(2001, 0)
PRINT MM.ERRMSG$
DIM B%(100000)
B%(100000) = 7 : PRINT B%(100000); BOUND(B%())
DIM S$(1000) LENGTH 20 : REDIM S$(1000)
S$(1000) = "ok" : PRINT S$(1000)
' three arrays of 160 K and one of 240 K, as a board counts them
DIM C1(20000), C2(20000), C3(20000), D(30000)
D(30000) = 3 : PRINT D(30000) + C3(20000)
REDIM PRESERVE D(60000) : PRINT D(30000); BOUND(D())
Big 50000
' past what the PC gives one array: refused with a message, the run goes on
ON ERROR SKIP : DIM E(1000000000)
PRINT MM.ERRMSG$
ON ERROR SKIP : DIM F(100000, 100000)
PRINT MM.ERRMSG$
ON ERROR SKIP : DIM G%(9223372036854775807)
PRINT MM.ERRMSG$
ON ERROR SKIP : DIM H$(3E9, 3E9)
PRINT MM.ERRMSG$
ON ERROR SKIP : REDIM B%(200000000)
PRINT MM.ERRMSG$; BOUND(B%()); B%(100000)
SUB Big n
  LOCAL L!(n, 20)
  L!(n, 20) = 1.5 : PRINT L!(n, 20)
END SUB
