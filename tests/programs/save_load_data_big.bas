' LOAD DATA refuses a file over 16 MB before any byte is loaded (it is made on the SD
' card: drive A: is too small for it)
SAVE DATA "B:/big.dat", &H10000, 16777216
OPEN "B:/big.dat" FOR APPEND AS #1 : PRINT #1, "x"; : PRINT LOF(#1) : CLOSE #1
POKE BYTE &H10000, 7
ON ERROR SKIP : LOAD DATA "B:/big.dat", &H10000
PRINT MM.ERRMSG$; PEEK(BYTE &H10000)
KILL "B:/big.dat"
