' CHAIN and FLASH CHAIN with a library that declares: the library runs in front of each
' chained program and takes its own declarations as made, so kept values stay; a chained
' program's own second declaration of a name is still refused.
q$ = CHR$(34)
OPEN "lib.bas" FOR OUTPUT AS #1
PRINT #1, "CONST LibVer = 3"
PRINT #1, "DIM LibCount = 10, LibList(2) = (1, 2, 3)"
PRINT #1, "DIM STRING LibName = " + q$ + "lib" + q$
PRINT #1, "TYPE Pt"
PRINT #1, "  X AS INTEGER"
PRINT #1, "END TYPE"
PRINT #1, "DIM P AS Pt = (7)"
CLOSE #1
OPEN "child.bas" FOR OUTPUT AS #1
PRINT #1, "PRINT " + q$ + "child" + q$ + "; LibVer; LibCount; LibList(2); P.X; x"
PRINT #1, "LibCount = 12"
PRINT #1, "FLASH CHAIN 1"
CLOSE #1
OPEN "child2.bas" FOR OUTPUT AS #1
PRINT #1, "PRINT " + q$ + "flash child" + q$ + "; LibVer; LibCount; LibList(2); P.X; x"
PRINT #1, "DIM Own = 1"
PRINT #1, "ON ERROR SKIP"
PRINT #1, "DIM Own = 2"
PRINT #1, "PRINT MM.ERRMSG$; Own"
PRINT #1, "ON ERROR SKIP"
PRINT #1, "DIM x"
PRINT #1, "PRINT MM.ERRMSG$; x"
PRINT #1, "ON ERROR SKIP"
PRINT #1, "CONST LibVer = 4"
PRINT #1, "PRINT MM.ERRMSG$; LibVer"
PRINT #1, "LIBRARY DELETE"
CLOSE #1
FLASH DISK LOAD 1, "child2.bas", O
' The first time this installs the library and starts the program again; then the
' library is the same and nothing happens.
LIBRARY LOAD "lib"
PRINT "parent"; LibVer; LibCount; LibList(2); P.X; " "; LibName
LibCount = 11 : LibList(2) = 30 : P.X = 8 : x = 5
CHAIN "child"
