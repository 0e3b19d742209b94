' Class statistics and a little linear algebra with MATH, OPTION BASE 1,
' LOCAL and STATIC.
OPTION EXPLICIT
OPTION BASE 1
CONST NSUB = 3, NSTU = 5
DIM subject$(NSUB) = ("Maths", "Physics", "Art")
' marks(subject, student): the first index runs fastest in the list
DIM marks(NSUB, NSTU) = (72, 65, 80, 88, 91, 70, 55, 60, 92, 64, 70, 85, 77, 79, 58)
DIM row(NSTU), s%, k%, best%

FUNCTION Grade$(m)
  SELECT CASE m
    CASE IS >= 85 : Grade$ = "A"
    CASE 70 TO 84.99 : Grade$ = "B"
    CASE 60 TO 69.99 : Grade$ = "C"
    CASE ELSE : Grade$ = "D"
  END SELECT
END FUNCTION

' Remembers how often it was called
FUNCTION Calls%()
  STATIC n% = 0
  n% = n% + 1
  Calls% = n%
END FUNCTION

SUB CopyRow(src(), r%, dst())
  LOCAL i%
  FOR i% = 1 TO NSTU
    dst(i%) = src(r%, i%)
  NEXT i%
END SUB

PRINT "Subject    Mean    Median  SD      Min Max Best"
FOR s% = 1 TO NSUB
  CopyRow marks(), s%, row()
  PRINT subject$(s%); TAB(12); STR$(MATH(MEAN row()), 3, 1); TAB(20); STR$(MATH(MEDIAN row()), 3, 1);
  PRINT TAB(28); STR$(MATH(SD row()), 2, 3); TAB(36); MATH(MIN row()); TAB(40); MATH(MAX row(), best%);
  PRINT TAB(44); "#"; best%; " "; Grade$(row(best%))
NEXT s%
PRINT "Calls so far:"; Calls%(); Calls%(); Calls%()
PRINT "Overall mean"; MATH(MEAN marks()); ", total"; MATH(SUM marks())
DIM maths(NSTU), physics(NSTU)
CopyRow marks(), 1, maths()
CopyRow marks(), 2, physics()
PRINT "Maths/physics correlation "; FORMAT$(MATH(CORREL maths(), physics()), "%.4f")
PRINT "Dot product"; MATH(DOTPRODUCT maths(), physics()); ", magnitude "; FORMAT$(MATH(MAGNITUDE maths()), "%.3f")

' Linear algebra: solve A x = b through the inverse
DIM a(3, 3) = (2, 1, -1, -3, -1, 2, -2, 1, 2)
DIM inv(3, 3), b(3) = (8, -11, -3), x(3), t(3, 3), p(3, 3)
PRINT "A ="
MATH M_PRINT a()
PRINT "det(A) ="; MATH(M_DETERMINANT a())
MATH M_INVERSE a(), inv()
MATH V_MULT inv(), b(), x()
PRINT "x ="; : MATH V_PRINT x()
MATH M_MULT a(), inv(), p()
FOR k% = 1 TO 9 : p(((k% - 1) MOD 3) + 1, (k% - 1) \ 3 + 1) = CINT(p(((k% - 1) MOD 3) + 1, (k% - 1) \ 3 + 1) * 1000) / 1000 : NEXT
PRINT "A * inverse ="
MATH M_PRINT p()
MATH M_TRANSPOSE a(), t()
PRINT "transpose row 1:"; t(1, 1); t(2, 1); t(3, 1)
MATH SCALE b(), 0.5, b()
MATH ADD b(), 1, b()
PRINT "b/2+1:"; : MATH V_PRINT b()
DIM u(3) = (1, 2, 2), w(3) = (3, 0, 4), c(3)
MATH V_CROSS u(), w(), c()
PRINT "cross:"; c(1); c(2); c(3); ", |u| ="; MATH(MAGNITUDE u())
MATH V_NORMALISE w(), w()
PRINT "unit w:"; w(1); w(2); w(3)
PRINT "Bounds:"; BOUND(marks(), 1); BOUND(marks(), 2); BOUND(subject$())
