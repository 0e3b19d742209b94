' Structures live in the scope maps like other variables: STATIC keeps them between
' calls, ERASE removes them, and their members have simulated addresses.
OPTION EXPLICIT
TYPE Point
  x, y AS FLOAT
END TYPE
SUB COUNTER
  STATIC c AS Point
  c.x = c.x + 1
  PRINT c.x;
END SUB
COUNTER : COUNTER : COUNTER : PRINT
DIM p AS Point = (1, 2), pts(2) AS Point
pts(1).x = 4
ERASE p, pts
DIM p AS Point
DIM pts(1) AS Point
PRINT p.x; pts(1).x
POKE FLOAT VARADDR p.y, 2.5
PRINT p.y
SUB SHOW
  LOCAL q AS Point = (5, 6)
  PRINT PEEK(FLOAT VARADDR q.y)
END SUB
SHOW
