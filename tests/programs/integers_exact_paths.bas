' BIT( ) =, FLAGS, MM.FLAGS and MATH(SUM) keep integers exact.
n% = 9007199254740992 : BIT(n%, 0) = 1 : PRINT n%
n% = &H7FFFFFFFFFFFFFFF : BIT(n%, 0) = 0 : PRINT n%; BIT(n%, 0)
n% = 0 : BIT(n%, 63) = 1 : PRINT n%; BIT(n%, 63)
DIM w%(2) : w%(2) = 9007199254740993 : BIT(w%(2), 1) = 1 : PRINT w%(2)
f = 2.6 : BIT(f, 2) = 1 : PRINT f
FLAGS = 9007199254740993 : PRINT FLAG(0); FLAG(53); MM.FLAGS
FLAGS = 5 : FLAG(63) = 1 : PRINT MM.FLAGS; FLAG(63); FLAG(2)
FLAGS = &H7FFFFFFFFFFFFFFF : PRINT MM.FLAGS; MM.FLAGS - 1
FLAGS = 1E19 : PRINT MM.FLAGS
x% = MM.FLAGS : PRINT x% = &H7FFFFFFFFFFFFFFF
FLAGS = 2.5 : PRINT MM.FLAGS
FLAGS = 0
' Sums exact while they fit; past the range, the sum as a float, never a wrapped one
DIM INTEGER a(1) = (2 ^ 62, 2 ^ 62), b(2) = (2 ^ 62, 2 ^ 62, -(2 ^ 62))
DIM INTEGER c(1) = (&H7FFFFFFFFFFFFFFF, -5), d(1) = (-&H7FFFFFFFFFFFFFFF, -(2 ^ 62))
DIM INTEGER e(1) = (9007199254740993, 1)
PRINT MATH(SUM a()); MATH(SUM b())
PRINT MATH(SUM c()); MATH(SUM d())
PRINT MATH(SUM e())
