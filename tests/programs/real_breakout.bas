' Breakout played by the computer: the paddle never misses, the ball clears bricks.
' Everything is drawn on the panel and checked back with PIXEL( ).
OPTION EXPLICIT
OPTION LCDPANEL ILI9341
CONST BW = 32, BH = 12, ROWS = 4, COLS = 10, TOP = 24
DIM brick%(COLS - 1, ROWS - 1)
DIM rowColour%(ROWS - 1) = (RGB(RED), RGB(ORANGE), RGB(YELLOW), RGB(GREEN))
DIM x% = 160, y% = 200, dx% = 3, dy% = -2, r%, c%, frame%, score% = 0, left%
DIM ok%, ball% = RGB(WHITE)

CLS RGB(BLACK)
COLOUR RGB(CYAN), RGB(BLACK)
FOR r% = 0 TO ROWS - 1
  FOR c% = 0 TO COLS - 1
    brick%(c%, r%) = 1
    BOX c% * BW, TOP + r% * BH, BW, BH, 1, RGB(BLACK), rowColour%(r%)
  NEXT c%
NEXT r%
LINE 0, 235, MM.HRES - 1, 235, 1, RGB(BLUE)
PRINT "Panel"; MM.HRES; " x"; MM.VRES; ", font"; MM.FONTWIDTH; " x"; MM.FONTHEIGHT
ShowScore

FOR frame% = 1 TO 3000
  CIRCLE x%, y%, 3, 1, 1, RGB(BLACK), RGB(BLACK)
  x% = x% + dx% : y% = y% + dy%
  IF x% < 3 OR x% > MM.HRES - 4 THEN dx% = -dx%
  IF y% < 3 OR y% > 228 THEN dy% = -dy%
  IF y% >= TOP AND y% < TOP + ROWS * BH THEN
    r% = (y% - TOP) \ BH : c% = x% \ BW
    IF brick%(c%, r%) THEN
      brick%(c%, r%) = 0
      BOX c% * BW, TOP + r% * BH, BW, BH, 0, , RGB(BLACK)
      dy% = -dy%
      score% = score% + (ROWS - r%) * 10
      ShowScore
    ENDIF
  ENDIF
  CIRCLE x%, y%, 3, 1, 1, ball%, ball%
NEXT frame%

PRINT "After"; frame% - 1; " frames: score"; score%; ", ball at"; x%; ","; y%
' Read the wall back from the panel
ok% = 1
FOR r% = 0 TO ROWS - 1
  FOR c% = 0 TO COLS - 1
    IF PIXEL(c% * BW + BW \ 2, TOP + r% * BH + BH \ 2) = rowColour%(r%) THEN
      PRINT "#";
      left% = left% + 1
      IF brick%(c%, r%) = 0 THEN ok% = 0
    ELSE
      PRINT ".";
      IF brick%(c%, r%) THEN ok% = 0
    ENDIF
  NEXT c%
  PRINT
NEXT r%
PRINT "Bricks left:"; left%; ", panel matches the array:"; ok%
PRINT "Ball pixel: "; HEX$(PIXEL(x%, y%), 6); ", beside it: "; HEX$(PIXEL(x% + 5, y%), 6)
PRINT "Floor line: "; HEX$(PIXEL(0, 235)); " "; HEX$(PIXEL(319, 235)); " "; HEX$(PIXEL(160, 236))
PRINT "Brick edge: "; HEX$(PIXEL(0, TOP + (ROWS - 1) * BH)); ", off the panel:"; PIXEL(-1, 0); PIXEL(320, 0)
PRINT "Named colours:"; RGB(ORANGE) = &HFFA500; RGB(lightgrey) = RGB(192, 192, 192); RGB(256, 1, -1)
TEXT MM.HRES \ 2, 120, "  ", "C", 1, 1, RGB(WHITE), RGB(MAGENTA)
PRINT "Text box: "; HEX$(PIXEL(151, 125)); " "; HEX$(PIXEL(152, 120)); " "; HEX$(PIXEL(167, 131)); " "; HEX$(PIXEL(168, 125)); " "; HEX$(PIXEL(160, 132))

SUB ShowScore
  TEXT 0, 0, "Score " + STR$(score%, 4, 0, "0")
END SUB
