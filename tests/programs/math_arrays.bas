' MATH element-wise array operations: flat order, shapes, rounding, in place
OPTION BASE 0
DIM a(1, 2), v(5)
FOR k = 0 TO 5 : a(k MOD 2, k \ 2) = k + 1 : NEXT
MATH SCALE a(), 10, v()
MATH V_PRINT v()
MATH ADD a(), 0.5, a()
MATH M_PRINT a()
DIM f(1) = (2.5, -2.5)
DIM INTEGER r(1)
MATH SCALE f(), 1, r()
MATH V_PRINT r()
MATH CLAMP v(), 15, 45, v()
MATH V_PRINT v()
MATH CLAMP v(), 5, 5, v()
MATH V_PRINT v()
DIM INTEGER h(1) = (255, -1)
MATH V_PRINT h(), HEX
MATH V_PRINT h()
DIM s$(2) : MATH SET "ab", s$()
MATH V_PRINT s$()
MATH SET 7, a()
MATH M_PRINT a()
DIM x(3) = (1, 2, 3, 4), y(3) = (3, 5, 7, 9), z(3)
MATH INTERPOLATE x(), y(), 0.5, z()
MATH V_PRINT z()
MATH WINDOW y(), 0, 1, z(), lo, hi
MATH V_PRINT z()
PRINT lo; hi
MATH WINDOW x(), -1, 1, z()
MATH SET 4, x() : MATH WINDOW x(), -1, 1, z()
MATH V_PRINT z()
MATH POWER y(), 2, z()
MATH V_PRINT z()
DIM INTEGER n(3) = (255, -16, 1, -1), o(3)
MATH SHIFT n(), -4, o() : MATH V_PRINT o()
MATH SHIFT n(), -2, o(), U : MATH V_PRINT o(), HEX
MATH SHIFT n(), 3, o() : MATH V_PRINT o()
MATH SHIFT n(), 63, o() : MATH V_PRINT o(), HEX
DIM m(2, 1), row(2), col(1)
FOR k = 0 TO 5 : m(k MOD 3, k \ 3) = k : NEXT
MATH SLICE m(), , 1, row() : MATH V_PRINT row()
MATH SLICE m(), 2, , col() : MATH V_PRINT col()
MATH SET -1, row() : MATH INSERT m(), , 0, row()
MATH M_PRINT m()
DIM p(1) = (1, 2), q(1) = (3, 4), t(1)
MATH C_MUL p(), q(), t() : MATH V_PRINT t()
MATH C_MULT p(), q(), t() : MATH V_PRINT t()
MATH C_ADD p(), q(), t() : MATH V_PRINT t()
MATH C_SUB p(), q(), t() : MATH V_PRINT t()
MATH C_DIV p(), q(), t() : MATH V_PRINT t()
math scale p(), -1, p() : math v_print p()
MATH RANDOMIZE 42 : r1 = MATH(RAND) : MATH RANDOMIZE 42
PRINT r1 = MATH(RAND), r1 >= 0 AND r1 < 1
