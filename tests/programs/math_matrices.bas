' Matrices (first index the column, second the row), vectors and quaternions
DIM m(1,1), v(1,1)
m(0,0)=4 : m(1,0)=7 : m(0,1)=2 : m(1,1)=6
MATH M_INVERSE m(), v()
MATH M_PRINT v()
PRINT MATH(M_DETERMINANT m())
' A zero in the first pivot place needs a row swap
DIM s(2,2), si(2,2), check(2,2)
s(0,0)=0 : s(1,0)=1 : s(2,0)=2
s(0,1)=1 : s(1,1)=0 : s(2,1)=3
s(0,2)=4 : s(1,2)=-3 : s(2,2)=8
MATH M_INVERSE s(), si()
MATH M_PRINT si()
MATH M_MULT s(), si(), check()
MATH M_PRINT check()
PRINT MATH(M_DETERMINANT s())
DIM t(2,1), tt(1,2), p(1,1)
FOR k = 0 TO 5 : t(k MOD 3, k \ 3) = k + 1 : NEXT
MATH M_TRANSPOSE t(), tt()
MATH M_PRINT tt()
MATH M_MULT t(), tt(), p()
MATH M_PRINT p()
DIM col(2), out(1)
col(0) = 1 : col(1) = 0 : col(2) = -1
MATH V_MULT t(), col(), out()
MATH V_PRINT out()
DIM a(1) = (3, 4), n(1)
MATH V_NORMALISE a(), n() : MATH V_PRINT n()
MATH SET 0, a() : MATH V_NORMALIZE a(), n() : MATH V_PRINT n()
DIM x(2) = (1, 0, 0), y(2) = (0, 1, 0), z(2)
MATH V_CROSS x(), y(), z() : MATH V_PRINT z()
DIM xi(0) = (2), yi(0) = (0), xo(0), yo(0)
MATH V_ROTATE 1, 0, PI / 2, xi(), yi(), xo(), yo()
PRINT xo(0); yo(0)
' Quaternions: w, x, y, z, m
DIM q(4), r(4), u(4), w(4)
MATH Q_CREATE PI / 2, 0, 0, 1, q() : MATH V_PRINT q()
MATH Q_CREATE PI / 2, 0, 0, 2, r() : MATH V_PRINT r()
MATH Q_EULER PI / 2, 0, 0, r() : MATH V_PRINT r()
MATH Q_EULER 0, 0, 0, r() : MATH V_PRINT r()
MATH Q_VECTOR 3, 0, 4, u() : MATH V_PRINT u()
MATH Q_VECTOR 0, 0, 0, u() : MATH V_PRINT u()
MATH Q_VECTOR 1, 0, 0, u()
MATH Q_ROTATE , q(), u(), w() : MATH V_PRINT w()
MATH Q_INVERT q(), w() : MATH V_PRINT w()
DIM qa(4) = (1, 0, 0, 0, 2), qb(4) = (0, 1, 0, 0, 3)
MATH Q_MULT qa(), qb(), w() : MATH V_PRINT w()
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
DIM sing(1,1) = (1, 2, 2, 4), four(3), big(2,2)
try "MATH M_INVERSE sing(), v()"
try "MATH M_INVERSE t(), v()"
try "MATH M_INVERSE col(), v()"
try "MATH M_INVERSE m(), four()"
try "MATH M_INVERSE m() v()"
try "MATH M_MULT t(), t(), big()"
try "MATH M_MULT t(), tt(), big()"
try "MATH M_TRANSPOSE t(), t()"
try "MATH V_MULT t(), a(), out()"
try "MATH V_CROSS a(), x(), z()"
try "MATH V_ROTATE 0, 0, 1, xi(), col(), xo(), yo()"
try "MATH V_ROTATE 0, 0, 1 xi(), yi(), xo(), yo()"
try "PRINT MATH(M_DETERMINANT t())"
try "MATH Q_INVERT four(), w()"
try "MATH Q_CREATE 1, 0, 0, 0, w()"
try "MATH Q_EULER 1, 2 3, w()"
try "MATH Q_MULT q(), q(), four()"
