' Structures, nested structures, member arrays and structure arrays
TYPE Point
  x, y AS FLOAT
END TYPE
TYPE Shape
  name AS STRING LENGTH 10
  c AS Point
  n% AS FLOAT
  tag(2) AS INTEGER
END TYPE
TYPE Named
  id AS INTEGER
  p AS Point
END TYPE
DIM p AS Point = (1.5, 2)
DIM s AS Shape = ("box", 3, 4, 2.5, 7, 8, 9)
PRINT p.x; p.y
PRINT s.name; s.c.x; s.c.y; s.n%; s.tag(0); s.tag(1); s.tag(2)
s.tag(1) = 2.5 : s.c.y = s.c.y * 10
PRINT s.tag(1); s.c.y
' a structure array: element by element in the list, first index fastest
DIM pts(2) AS Point = (1, 2, 3, 4, 5, 6)
PRINT pts(0).x; pts(0).y; pts(1).x; pts(2).y
pts(1).x = pts(1).x + 100
PRINT pts(1).x
DIM g(1, 1) AS Named
g(1, 0).id = 4.5 : g(1, 0).p.x = 9
PRINT g(1, 0).id; g(1, 0).p.x; g(0, 1).id
' whole structures are copied member by member
DIM q AS Point
q = p : p.x = 0
PRINT q.x; q.y
pts(2) = q
s.c = pts(0)
PRINT pts(2).x; s.c.x; s.c.y
' members are ordinary variables: passed by reference like any other
SUB BUMP(v)
  v = v + 1
END SUB
BUMP q.x
PRINT q.x
' a TYPE block reached while running is stepped over
TYPE Later
  z AS FLOAT
END TYPE
DIM l AS Later = (42)
PRINT l.z
PRINT pts(3).x
