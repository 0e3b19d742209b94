' A drive holds what its size says: a SEEK or a write past its room is refused and
' writes nothing, the program goes on, and MM.INFO(FREE SPACE) never goes below 0.
OPEN "big" FOR RANDOM AS #1
ON ERROR SKIP : SEEK #1, 4E9 : PRINT MM.ERRMSG$
ON ERROR SKIP : SEEK #1, 1.5E13 : PRINT MM.ERRMSG$
PRINT #1, "x" : free = MM.INFO(FREE SPACE) : PRINT LOF(#1); free
' a SEEK may reach the end of the room; a write from there finds no room
SEEK #1, LOF(#1) + free + 1
ON ERROR SKIP : PRINT #1, "xyz" : PRINT MM.ERRMSG$
PRINT LOF(#1); MM.INFO(FREE SPACE) = free
' the last bytes of the drive: a write that would pass them writes nothing
SEEK #1, LOF(#1) + free - 3 : PRINT #1, "ab"; : PRINT MM.INFO(FREE SPACE)
ON ERROR SKIP : PRINT #1, "abcdef" : PRINT MM.ERRMSG$
PRINT #1, "cd"; : PRINT LOF(#1); MM.INFO(FREE SPACE)
' a second file shares the same room
OPEN "more" FOR OUTPUT AS #2
ON ERROR SKIP : PRINT #2, "0123" : PRINT MM.ERRMSG$
CLOSE #1, #2
PRINT MM.INFO(FILESIZE "big"); MM.INFO(FILESIZE "more"); MM.INFO(FREE SPACE)
' whole files: COPY, SAVE and a move from drive B: need the room too
ON ERROR SKIP : COPY "big" TO "big2" : PRINT MM.ERRMSG$; MM.INFO(FILESIZE "big2")
ON ERROR SKIP : SAVE "prog" : PRINT MM.ERRMSG$
DRIVE "B:"
OPEN "b.txt" FOR OUTPUT AS #1 : PRINT #1, "12345678" : CLOSE #1
ON ERROR SKIP : RENAME "b.txt" AS "A:/b.txt" : PRINT MM.ERRMSG$
ON ERROR SKIP : COPY "b.txt" TO "A:/b.txt" : PRINT MM.ERRMSG$
' drive B: has its own size
OPEN "big" FOR RANDOM AS #1
ON ERROR SKIP : SEEK #1, 4E9 : PRINT MM.ERRMSG$
free = MM.INFO(FREE SPACE) : SEEK #1, free + 1
ON ERROR SKIP : PRINT #1, "xyz" : PRINT MM.ERRMSG$; LOF(#1)
CLOSE #1
DRIVE "A:" : KILL "big" : PRINT MM.INFO(FREE SPACE)
