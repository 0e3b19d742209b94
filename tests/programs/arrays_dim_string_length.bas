' A string array with LENGTH takes LENGTH + 1 bytes an element of the board's RAM; one
' without takes 256, and an array no board could hold is still refused.
DIM S$(1000) LENGTH 20
S$(1000) = "ok"
PRINT S$(1000)
DIM STRING W(100, 100) LENGTH 10
DIM T$(5) LENGTH 3 = ("a", "b", "c", "d", "e", "f")
PRINT T$(5)
Fill
ON ERROR SKIP
DIM U$(2000) LENGTH 200
PRINT MM.ERRMSG$
ON ERROR SKIP
DIM V$(2000)
PRINT MM.ERRMSG$
END
SUB Fill
  LOCAL L$(4000) LENGTH 9
  L$(4000) = "local"
  PRINT L$(4000)
END SUB
