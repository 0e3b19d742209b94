' STRUCT COPY, CLEAR, SWAP, SORT, EXTRACT, INSERT, PRINT and STRUCT(FIND)
TYPE person
  name$ AS STRING
  age AS INTEGER
  score! AS FLOAT
END TYPE
TYPE pt
  x AS FLOAT
  tag AS STRING
END TYPE
TYPE box
  corner AS pt
  v(2) AS FLOAT
  name$ AS STRING
END TYPE
DIM people(4) AS person
DATA "Bob", 30, 1.5, "Ann", 25, 2, "Cid", 30, 0.5, "Amy", 41, 3, "Dan", 25, 1
FOR i = 0 TO 4 : READ people(i).name$, people(i).age, people(i).score! : NEXT
PRINT STRUCT(FIND people().name$, "Ann"); STRUCT(FIND people().name$, "ann"); STRUCT(FIND people().age, 30, 1)
PRINT STRUCT(FIND people().age, 30, -5); STRUCT(FIND people().age, 30, 9); STRUCT(FIND people().age, 99)
PRINT STRUCT(FIND people().name$, "^A", , n); n; STRUCT(FIND people().name$, "m.$", 2, n); n; STRUCT(FIND people().name$, "^Z", , n); n
ON ERROR SKIP : PRINT STRUCT(FIND people().age, "30")
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people().name$, 1)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people().age, "3", , n)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people().name$, "(", , n)
PRINT LEFT$(MM.ERRMSG$, 17)
ON ERROR SKIP : PRINT STRUCT(FIND people().name$, "A", , n$)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people().nick$, "A")
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people(1).age, 1)
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(FIND people().age)
PRINT MM.ERRMSG$
' SORT keeps records of equal age in their order
STRUCT SORT people().age
FOR i = 0 TO 4 : PRINT " "; people(i).name$; people(i).age; people(i).score!; : NEXT : PRINT
STRUCT SORT people().name$, 1
FOR i = 0 TO 4 : PRINT " "; people(i).name$; : NEXT : PRINT
ON ERROR SKIP : STRUCT SORT people()
PRINT MM.ERRMSG$
' EXTRACT and INSERT move one member to and from an ordinary array
DIM ages%(4), names$(4), few%(3), f(4)
STRUCT EXTRACT people().age, ages%()
FOR i = 0 TO 4 : ages%(i) = ages%(i) + 1 : NEXT
STRUCT INSERT ages%(), people().age
STRUCT EXTRACT people().name$, names$()
PRINT ages%(0); ages%(4); " "; names$(0); people(0).age
ON ERROR SKIP : STRUCT EXTRACT people().age, few%()
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT INSERT f(), people().age
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT EXTRACT people().age
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT INSERT people().age, f()
PRINT MM.ERRMSG$
' COPY, SWAP, CLEAR and PRINT
DIM a AS pt, b AS pt, ps(1) AS pt, qs(2) AS pt, bx AS box, by AS box
a.x = 3 : a.tag = "Bob"
STRUCT COPY a TO ps(1)
STRUCT COPY ps() TO qs()
qs(2).x = 9
STRUCT PRINT qs(1)
STRUCT SWAP a, qs(2)
STRUCT PRINT a
STRUCT CLEAR qs()
STRUCT PRINT qs()
bx.corner.x = 1.5 : bx.corner.tag = "c" : bx.v(1) = 2.5 : bx.name$ = "Box"
STRUCT COPY bx.corner TO b
STRUCT SWAP bx, by
STRUCT PRINT by
STRUCT PRINT b
STRUCT CLEAR by
STRUCT PRINT by
ON ERROR SKIP : STRUCT COPY qs() TO ps()
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT COPY a TO ps()
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT COPY a TO people(1)
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT COPY a ps(0)
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT COPY x TO a
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT SWAP ps(), qs()
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT SWAP a b
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT CLEAR x
PRINT MM.ERRMSG$
ON ERROR SKIP : STRUCT MOVE a
PRINT MM.ERRMSG$
ON ERROR SKIP : PRINT STRUCT(LIST pt)
PRINT MM.ERRMSG$
