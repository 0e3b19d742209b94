' The structure byte image: layout figures and the bytes STRUCT SAVE writes
TYPE rec
  a AS INTEGER
  s AS STRING LENGTH 3
  b AS FLOAT
END TYPE
TYPE one
  c AS STRING LENGTH 1
END TYPE
TYPE three
  x AS STRING LENGTH 2
  y AS STRING LENGTH 2
  z AS STRING LENGTH 2
END TYPE
TYPE outer
  name AS STRING LENGTH 5
  inner AS rec
  n%(2) AS INTEGER
END TYPE
DIM r AS rec
r.a = 1 : r.s = "Hi" : r.b = 0.5
PRINT STRUCT(SIZEOF rec); STRUCT(OFFSET rec, s); STRUCT(OFFSET rec, b); STRUCT(TYPE rec, s)
PRINT STRUCT(SIZEOF "One"); STRUCT(SIZEOF three); STRUCT(OFFSET three, y); STRUCT(OFFSET three, z)
PRINT STRUCT(OFFSET outer, inner); STRUCT(TYPE outer, inner); STRUCT(OFFSET outer, n%); STRUCT(SIZEOF outer)
PRINT STRUCT(TYPE rec, a); STRUCT(TYPE rec, b); STRUCT(TYPE outer, n%)
ON ERROR SKIP : PRINT STRUCT(SIZEOF nosuch)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(OFFSET rec, nosuch)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(OFFSET rec)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(LENGTH rec)
PRINT MM.ERRMSG$
SUB Dump(f$)
  LOCAL b$, i
  OPEN f$ FOR INPUT AS #5
  b$ = INPUT$(255, #5)
  CLOSE #5
  PRINT LEN(b$); ":";
  FOR i = 1 TO LEN(b$) : PRINT " "; HEX$(ASC(MID$(b$, i, 1)), 2); : NEXT
  PRINT
END SUB
OPEN "rec.dat" FOR OUTPUT AS #1
STRUCT SAVE #1, r
r.a = -2 : r.s = "Long" : r.b = -1
STRUCT SAVE #1, r
CLOSE #1
Dump "rec.dat"
OPEN "rec.dat" FOR INPUT AS #2
STRUCT LOAD #2, r
PRINT r.a; " "; r.s; r.b
STRUCT LOAD #2, r
PRINT r.a; " "; r.s; r.b
' Past the end of the file: numbers 0, strings empty
STRUCT LOAD #2, r
PRINT r.a; " ["; r.s; "]"; r.b
CLOSE #2
' Whole arrays, element after element; nested structures and member arrays
DIM pts(2) AS rec, qts(2) AS rec
FOR i = 0 TO 2 : pts(i).a = i * 10 : pts(i).s = CHR$(65 + i) : pts(i).b = i / 4 : NEXT
DIM o AS outer
o.name = "box" : o.inner.a = 7 : o.inner.s = "in" : o.n%(1) = 258
OPEN "arr.dat" FOR OUTPUT AS #1
STRUCT SAVE #1, pts()
PRINT LOC(#1) - 1;
STRUCT SAVE #1, o
PRINT LOF(#1)
CLOSE #1
OPEN "arr.dat" FOR INPUT AS #1
STRUCT LOAD #1, qts()
DIM o2 AS outer
STRUCT LOAD #1, o2
CLOSE #1
FOR i = 0 TO 2 : PRINT qts(i).a; " "; qts(i).s; qts(i).b; : NEXT
PRINT
PRINT o2.name; " "; o2.inner.a; " "; o2.inner.s; o2.n%(0); o2.n%(1); o2.n%(2)
OPEN "o.dat" FOR OUTPUT AS #1 : STRUCT SAVE #1, o : CLOSE #1
Dump "o.dat"
' Refusals
OPEN "o.dat" FOR INPUT AS #1
ON ERROR SKIP : STRUCT SAVE #1, r
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT LOAD #1, r.a
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT LOAD #3, r
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT LOAD r
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT LOAD #1 r
PRINT MM.ERRMSG$
CLOSE #1
OPEN "o.dat" FOR APPEND AS #1
ON ERROR SKIP : STRUCT LOAD #1, r
PRINT MM.ERRMSG$
CLOSE #1
