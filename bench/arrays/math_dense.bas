' Whole-array reads of small dense arrays: MATH statistics, SCALE and SORT, 200 times.
DIM FLOAT A(9999), B(9999)
DIM INTEGER C%(9999)
FOR K = 0 TO 9999 : A(K) = SIN(K) : C%(K) = K MOD 97 : NEXT
T = 0
FOR P = 1 TO 200
  T = T + MATH(SUM A()) + MATH(MAX C%()) + MATH(SD A()) + MATH(DOTPRODUCT A(), A())
  MATH SCALE A(), 1, B()
  SORT B()
NEXT
PRINT "math_dense"; INT(T)
