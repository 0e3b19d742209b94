' Dodge the rocks: a ship sprite steered with a and d, rocks falling one row a frame.
' Every frame reads one key; the screen under the ship is checked with PIXEL( ).
OPTION EXPLICIT
OPTION LCDPANEL ILI9341
CONST SHIPY = 200, ROCKS = 4
DIM rx%(ROCKS - 1) = (40, 120, 200, 280), ry%(ROCKS - 1) = (0, 60, 120, 180)
DIM shipx% = 150, k$, frame%, hits% = 0, dodged% = 0, i%, tip%, corner%

' Draw the ship once and take it as sprite 1
CLS
TRIANGLE 8, 0, 0, 15, 16, 15, RGB(CYAN), RGB(CYAN)
BOX 6, 10, 5, 6, 0, , RGB(RED)
SPRITE READ 1, 0, 0, 17, 16
tip% = PIXEL(8, 1) : corner% = PIXEL(0, 0)
CLS RGB(BLACK) ' also clears the console
PRINT "Ship:"; SPRITE(W, 1); " x"; SPRITE(H, 1); ", tip "; HEX$(tip%); ", corner "; HEX$(corner%)
LINE 0, SHIPY + 17, MM.HRES - 1, SHIPY + 17, 1, RGB(GREEN)
SPRITE SHOW 1, shipx%, SHIPY, 1

FOR frame% = 1 TO 60
  k$ = INKEY$
  IF k$ = "a" THEN shipx% = MAX(0, shipx% - 12)
  IF k$ = "d" THEN shipx% = MIN(MM.HRES - 17, shipx% + 12)
  FOR i% = 0 TO ROCKS - 1
    BOX rx%(i%), ry%(i%), 10, 10, 0, , RGB(BLACK)
    ry%(i%) = ry%(i%) + 6
    IF ry%(i%) > SHIPY + 6 THEN
      IF rx%(i%) + 9 >= shipx% AND rx%(i%) <= shipx% + 16 THEN hits% = hits% + 1 ELSE dodged% = dodged% + 1
      ry%(i%) = 0
      rx%(i%) = (rx%(i%) * 7 + 50) MOD (MM.HRES - 10)
    ENDIF
    BOX rx%(i%), ry%(i%), 10, 10, 0, , RGB(GRAY)
  NEXT i%
  SPRITE SHOW 1, shipx%, SHIPY, 1
NEXT frame%

PRINT "Ship at"; SPRITE(X, 1); ","; SPRITE(Y, 1); " after"; frame% - 1; " frames"
PRINT "Hits"; hits%; ", dodged"; dodged%
PRINT "Under the ship: "; HEX$(PIXEL(shipx% + 8, SHIPY + 1)); " "; HEX$(PIXEL(shipx% + 8, SHIPY + 12))
FOR i% = 0 TO ROCKS - 1
  PRINT "rock"; i%; " at"; rx%(i%); ","; ry%(i%); " "; HEX$(PIXEL(rx%(i%) + 5, ry%(i%) + 5))
NEXT i%
SPRITE HIDE 1
PRINT "Hidden: "; SPRITE(X, 1); " "; HEX$(PIXEL(shipx% + 8, SHIPY + 12)); ", ground "; HEX$(PIXEL(shipx% + 8, SHIPY + 17))
SPRITE CLOSE 1
