' SORT: ranges, flags and the index array; equal elements keep their order
DIM a(3) = (5, 3, 5, 1), i%(3)
SORT a(), i%()
PRINT a(0); a(1); a(2); a(3); i%(0); i%(1); i%(2); i%(3)
SORT a(), , 1
PRINT a(0); a(1); a(2); a(3)
DIM s$(3) = ("b", "B", "a", "A"), j(3)
SORT s$(), j(), 2
PRINT s$(0); s$(1); s$(2); s$(3); j(0); j(1); j(2); j(3)
DIM e$(2) = ("a", "", "c")
SORT e$(), , 5
PRINT e$(0); ","; e$(1); ","; e$(2)
DIM f$(2) = ("a", "", "c")
SORT f$(), , 4
PRINT f$(0); ","; f$(1); ","; f$(2)
SORT f$()
PRINT f$(0); ","; f$(1); ","; f$(2)
DIM r(6) = (9, 8, 7, 6, 5, 4, 3)
SORT r(), , , 2, 3
PRINT r(0); r(1); r(2); r(3); r(4); r(5); r(6)
SORT r(), , , 0, 0
DIM k%(6)
SORT r(), k%(), , 5, 1
PRINT k%(5); r(5)
' An integer array's elements
DIM n%(3) = (3, -2, 7, 0)
n%(3) = 1.6
SORT n%()
PRINT n%(0); n%(1); n%(2); n%(3)
ON ERROR SKIP : SORT r(), , , 5, 3
PRINT MM.ERRMSG$
ON ERROR SKIP : SORT r(), , , -1
PRINT MM.ERRMSG$
DIM m(2, 2)
ON ERROR SKIP : SORT m()
PRINT MM.ERRMSG$
ON ERROR SKIP : SORT a(), s$()
PRINT MM.ERRMSG$
DIM small%(1)
ON ERROR SKIP : SORT a(), small%()
PRINT MM.ERRMSG$; a(0); a(3)
