' Room on a drive is shared fairly: the room handed to one open file ahead of its
' writes goes to another that needs it, so a write that fits in MM.INFO(FREE SPACE) is
' made, and a refusal names the bytes FREE SPACE gives. A write is refused whole.
OPEN "fill" FOR RANDOM AS #1
SEEK #1, MM.INFO(FREE SPACE) - 20000 : PRINT #1, "x"; : CLOSE #1
PRINT MM.INFO(FREE SPACE)
OPEN "one" FOR OUTPUT AS #1 : PRINT #1, "a";
OPEN "two" FOR OUTPUT AS #2 : PRINT #2, STRING$(10000, "b");
PRINT LOF(#2); MM.INFO(FREE SPACE)
PRINT #1, STRING$(5000, "c"); : PRINT LOF(#1); MM.INFO(FREE SPACE)
ON ERROR SKIP : PRINT #2, STRING$(6000, "d"); : PRINT MM.ERRMSG$
PRINT LOF(#2); MM.INFO(FREE SPACE)
PRINT #2, STRING$(4999, "d"); : PRINT LOF(#2); MM.INFO(FREE SPACE)
CLOSE #1, #2
KILL "two" : PRINT MM.INFO(FREE SPACE)
' a whole structure array is written in one go, or not at all
TYPE rec
  a AS INTEGER
  s AS STRING LENGTH 7
END TYPE
DIM r(1999) AS rec, q(499) AS rec
PRINT STRUCT(SIZEOF rec) * 2000
OPEN "recs" FOR OUTPUT AS #3
ON ERROR SKIP : STRUCT SAVE #3, r() : PRINT MM.ERRMSG$
PRINT LOF(#3); MM.INFO(FREE SPACE)
STRUCT SAVE #3, q() : PRINT LOF(#3); MM.INFO(FREE SPACE)
CLOSE #3
' a SEEK past another file's held room reaches the free bytes too
OPEN "one" FOR APPEND AS #1 : PRINT #1, "e";
OPEN "recs" FOR RANDOM AS #3 : SEEK #3, LOF(#3) + MM.INFO(FREE SPACE)
PRINT #3, "z"; : PRINT LOF(#3); MM.INFO(FREE SPACE)
CLOSE #1, #3
KILL "fill" : KILL "one" : KILL "recs"
