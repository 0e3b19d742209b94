' Declarations are prescanned before the run, but the prescan never runs a FUNCTION:
' each call below happens once, when the run reaches it.
TYPE Rec
  v AS FLOAT
END TYPE
DIM r AS Rec = (F(1))
DIM b = F(2)
PRINT r.v; b
FUNCTION F(n)
  PRINT "F called"; n
  F = n * 7
END FUNCTION
