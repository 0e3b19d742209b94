' The messages of the element-wise MATH sub-commands; a failed check stores nothing
DIM a(3), b(2), c(3), s$(3), m(1, 2), v(2), w(1)
a(0) = 5
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
try "MATH FROB a()"
try "MATH SCALE a() 2, c()"
try "MATH SCALE a(), 2 c()"
try "MATH SCALE a(), 2, b()"
try "MATH ADD a(), 1, s$()"
try "MATH CLAMP a(), 6, 5, c()"
try "MATH CLAMP a(), 1 2, c()"
try "MATH SET 1 a()"
try "MATH SET " + CHR$(34) + "x" + CHR$(34) + ", a()"
try "MATH V_PRINT a(), DEC"
try "MATH SCALE a(), 2, c() junk"
PRINT c(0)
try "MATH SCALE s$(), 2, c()"
try "MATH SCALE q(), 2, c()"
try "MATH SCALE a, 2, c()"
try "MATH INTERPOLATE a(), b(), 1, c()"
try "MATH WINDOW a(), 0, 1 c()"
try "MATH POWER a(), 2, b()"
try "MATH SHIFT a(), 64, c()"
try "MATH SHIFT a(), 1, c(), X"
try "MATH SLICE a(), 1, , v()"
try "MATH SLICE m(), 1, 2, v()"
try "MATH SLICE m(), , , v()"
try "MATH SLICE m(), 9, , w()"
try "MATH SLICE m(), 9, , v()"
try "MATH SLICE m(), , 9, w()"
try "MATH INSERT m(), , 1, s$()"
try "MATH C_ADD a(), b(), c()"
try "MATH C_SUB a() b(), c()"
c(0) = 1 : c(1) = 0
try "MATH C_DIV a(), c(), a()"
PRINT a(0)
