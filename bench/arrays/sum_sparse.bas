' MATH(SUM) of a 10^8-element integer array with three elements written.
DIM INTEGER A%(99999999)
A%(0) = 1 : A%(50000000) = 2 : A%(99999999) = 3
PRINT "sum_sparse"; MATH(SUM A%())
