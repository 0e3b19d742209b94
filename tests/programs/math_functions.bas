' MATH( ) functions: scalars, statistics of whole arrays, chi-square
PRINT MATH(LOG10 1000); MATH(COSH 0); MATH(SINH 0); MATH(TANH 0)
PRINT MATH(ATAN3 1, -1) / PI; MATH(ATAN3 -1, -1) / PI
DIM a(2) = (3, 1, 2), b(3) = (4, 1, 3, 2), c(2) = (1, 5, 5)
PRINT MATH(SUM a()); MATH(MEAN b()); MATH(MEDIAN a()); MATH(MEDIAN b())
MATH V_PRINT b()
PRINT MATH(MAX c(), i); i; MATH(MIN c(), j); j; MATH(MAX a())
DIM d(7) = (2, 4, 4, 4, 5, 5, 7, 9), one(0) = (42)
PRINT MATH(SD d()) = SQR(32 / 7); MATH(SD one())
PRINT MATH(MAGNITUDE b()) = SQR(30); MATH(DOTPRODUCT a(), c())
PRINT MATH(CORREL b(), b()); MATH(CORREL d(), d())
DIM k(3) = (5, 5, 5, 5)
PRINT MATH(CORREL b(), k())
DIM w(3) = (-1, 1, -1, 1), flat(3)
PRINT MATH(CROSSING w()); MATH(CROSSING w(), 0, -1); MATH(CROSSING w(), , -1); MATH(CROSSING flat())
PRINT MATH(CROSSING w(), 0.5); MATH(CROSSING w(), 2)
DIM m(1,1) = (1, 2, 3, 4)
PRINT MATH(M_DETERMINANT m())
DIM t(1,1)
t(0,0) = 10 : t(1,0) = 20 : t(0,1) = 20 : t(1,1) = 10
PRINT MATH(CHI t()); CINT(MATH(CHI_P t()) * 1E5)
t(0,0) = 1 : t(1,0) = 2 : t(0,1) = 2 : t(1,1) = 4
PRINT MATH(CHI t()); MATH(CHI_P t())
t(0,0) = 0 : t(1,0) = 0 : t(0,1) = 3 : t(1,1) = 5
PRINT MATH(CHI t())
DIM e(2,2) = (5, 9, 1, 7, 3, 8, 2, 6, 4)
PRINT STR$(MATH(CHI e()), 0, 6); " "; STR$(MATH(CHI_P e()), 0, 6)
MATH RANDOMIZE
lo = 1 : hi = 0
FOR n = 1 TO 1000 : r = MATH(RAND) : lo = MIN(lo, r) : hi = MAX(hi, r) : NEXT
PRINT lo >= 0; hi < 1; hi > lo
OPTION BASE 1
DIM c1(3) = (1, 5, 5), w1(4) = (-1, 1, -1, 1)
PRINT MATH(MAX c1(), i); i; MATH(CROSSING w1())
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
DIM s$(2), v3(3, 1), v1(3)
try "x = MATH(NOPE 1)"
try "x = MATH(LOG10 0)"
try "x = MATH(LOG10 -1)"
try "x = MATH SUM a()"
try "x = MATH(SUM a()"
try "x = MATH(SUM s$())"
try "x = MATH(DOTPRODUCT a())"
try "x = MATH(DOTPRODUCT a(), b())"
try "x = MATH(ATAN3 1)"
try "x = MATH(CORREL a() b())"
try "x = MATH(CORREL a(), b())"
try "x = MATH(CORREL one(), one())"
try "x = MATH(CROSSING w(), 0, 2)"
try "x = MATH(CHI v1())"
try "x = MATH(CHI_P flat())"
DIM z(2,2)
try "x = MATH(CHI z())"
try "x = MATH(CHI_P z())"
try "x = MATH(M_DETERMINANT v3())"
