' Variables, constants, arrays and literals in expressions
DIM A(3) = (10, 20, 30, 40)
DIM S$ = "ab"
CONST K = 5
X = 2.5
N% = 2.5
PRINT A(1) + A(3); N%; X * K
PRINT S$ + "c"; LEN_X; "x" < "y"
PRINT EVAL("K * 2 + 1")
PRINT &HFF; &B101; &O17; &HFFFFFFFFFFFFFFFF
PRINT 1.5E3; 2E-2; .5
PRINT 7 \ 2 * 3; 2 + 3 * 4; (2 + 3) * 4
Y$ = "q"
PRINT Y$ + Y$ = "qq"; A(2.5); A(-0.4)
DIM INTEGER B(1, 2) = (1, 2, 3, 4, 5, 6)
PRINT B(0, 0); B(1, 0); B(0, 1); B(1, 1); B(0, 2); B(1, 2)
