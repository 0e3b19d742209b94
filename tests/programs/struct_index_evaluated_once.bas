' The index of a structure array element runs once per use, side effects and all
TYPE Point
  x, y AS FLOAT
END TYPE
TYPE Seg
  a AS Point
END TYPE
DIM pts(3) AS Point, segs(2) AS Seg, p AS Point
FUNCTION I(n)
  PRINT "index"; n
  I = n
END FUNCTION
SUB BUMP(v)
  v = v + 1
END SUB
pts(I(1)).x = 5
BUMP pts(I(2)).y
p = pts(I(1))
segs(I(2)).a = p
PRINT pts(1).x; p.x; segs(2).a.x
