' A string array's LENGTH is read and sets no limit; arrays are not held to the board's
' RAM, so long string arrays of any LENGTH are declared.
DIM S$(1000) LENGTH 20
S$(1000) = "ok"
PRINT S$(1000)
DIM STRING W(100, 100) LENGTH 10
DIM T$(5) LENGTH 3 = ("a", "b", "c", "d", "e", "f")
PRINT T$(5)
Fill
DIM U$(2000) LENGTH 200
U$(2000) = STRING$(250, "u") : PRINT LEN(U$(2000))
DIM V$(2000)
V$(2000) = "v" : PRINT V$(2000)
END
SUB Fill
  LOCAL L$(4000) LENGTH 9
  L$(4000) = "local"
  PRINT L$(4000)
END SUB
