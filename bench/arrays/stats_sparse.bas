' MATH(MAX), MATH(MIN) and MATH(MEAN) of the same sparse array.
DIM INTEGER A%(99999999)
A%(0) = -1 : A%(50000000) = 2 : A%(99999999) = 3
PRINT "stats_sparse"; MATH(MAX A%()); MATH(MIN A%()); MATH(MEAN A%())
