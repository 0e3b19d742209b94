' MATH FFT: forward unscaled, inverse divided by n, magnitude and phase
DIM sig(3) = (1, 0, 0, 0), f(1, 3), back(3), mag(3), ph(3)
' Components to nine decimals, so rounding noise of the sums prints as 0
SUB show(a(), n)
  LOCAL k
  FOR k = 0 TO n - 1
    PRINT STR$(CINT(a(0, k) * 1E9) / 1E9); " "; STR$(CINT(a(1, k) * 1E9) / 1E9); "i  ";
  NEXT
  PRINT
END SUB
MATH FFT sig(), f() : show f(), 4
MATH SET 1, sig() : MATH FFT sig(), f() : show f(), 4
sig(0) = 1 : sig(1) = 2 : sig(2) = 3 : sig(3) = 4
MATH FFT sig(), f() : show f(), 4
MATH FFT INVERSE f(), back() : MATH V_PRINT back()
sig(0) = 0 : sig(1) = 1 : sig(2) = 0 : sig(3) = -1
MATH FFT sig(), f() : show f(), 4
MATH FFT MAGNITUDE sig(), mag() : PRINT mag(1); mag(3)
MATH FFT PHASE sig(), ph() : PRINT ph(1) / PI; ph(3) / PI
' A round trip of 16 samples
DIM x(15), g(1, 15), y(15)
FOR k = 0 TO 15 : x(k) = SIN(k) * 3 + k : NEXT
MATH FFT x(), g() : MATH FFT INVERSE g(), y()
worst = 0
FOR k = 0 TO 15 : worst = MAX(worst, ABS(y(k) - x(k))) : NEXT
PRINT worst < 1E-12
' Above 4096 samples the fast transform gives the same components
DIM long(8191), lf(1, 8191), lb(8191)
FOR k = 0 TO 8191 : long(k) = COS(2 * PI * 5 * k / 8192) : NEXT
MATH FFT long(), lf()
PRINT CINT(lf(0, 5)); CINT(lf(0, 8187)); CINT(ABS(lf(0, 6)) * 1E6)
MATH FFT INVERSE lf(), lb()
PRINT CINT(lb(0) * 1E6); CINT(lb(100) * 1E6) = CINT(long(100) * 1E6)
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
DIM z(5), fz(1, 5), one(0), f1(1, 0), flat(7)
try "MATH FFT z(), fz()"
try "MATH FFT one(), f1()"
try "MATH FFT INVERSE flat(), sig()"
try "MATH FFT sig(), flat()"
try "MATH FFT MAGNITUDE sig(), z()"
try "MATH FFT sig() f()"
