' TYPE blocks belong to a program; typed in the command box TYPE is refused, while
' the program's types stay usable there after the run.
TYPE Point
  x, y AS FLOAT
END TYPE
DIM p AS Point = (1, 2)
PRINT "ran"
