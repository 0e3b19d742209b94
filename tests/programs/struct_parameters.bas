' Structure parameters are copied in and copied back member by member
TYPE Point
  x, y AS FLOAT
END TYPE
TYPE Box
  lo AS Point
  hi AS Point
  label AS STRING
END TYPE
SUB MOVE(pt AS Point, dx)
  pt.x = pt.x + dx
END SUB
SUB GROW(b AS Box)
  b.hi.x = b.hi.x * 2
  b.label = b.label + "!"
END SUB
FUNCTION SUMX(a() AS Point) AS FLOAT
  LOCAL i, t
  FOR i = 0 TO BOUNDS
    t = t + a(i).x
  NEXT
  a(0).x = -1
  SUMX = t
END FUNCTION
FUNCTION FRESH(p AS Point)
  FRESH = p.x + p.y
END FUNCTION
SUB LOCALS
  LOCAL c AS Point = (7, 8)
  PRINT c.x; c.y
END SUB
BOUNDS = 2
DIM p AS Point = (1, 2)
DIM pts(2) AS Point = (10, 0, 20, 0, 30, 0)
DIM b AS Box = (0, 0, 5, 6, "big")
MOVE p, 10
PRINT p.x; p.y
MOVE pts(1), 1
PRINT pts(1).x
GROW b
PRINT b.hi.x; " "; b.label
MOVE b.lo, 3
PRINT b.lo.x
PRINT SUMX(pts()); pts(0).x
PRINT FRESH()
LOCALS
LOCALS
MOVE 5, 1
