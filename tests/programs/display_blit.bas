' BLIT: buffers read and written with mirroring and see-through, the copy form, loading
' from a picture file that SAVE IMAGE made, and every message.
OPTION LCDPANEL ILI9341
CLS
PIXEL 0, 0, RGB(RED) : PIXEL 1, 0, RGB(GREEN) : PIXEL 0, 1, RGB(BLUE)
BLIT READ #1, 0, 0, 2, 2
FOR f = 0 TO 4
  BLIT WRITE 1, 20 + f * 4, 20, f
  PRINT f; ":"; PIXEL(20 + f * 4, 20); PIXEL(21 + f * 4, 20); PIXEL(20 + f * 4, 21); PIXEL(21 + f * 4, 21)
NEXT
' see-through (flag 4) leaves the black pixel; mirrored pixels off the panel are skipped
BOX 40, 40, 2, 2, 0, , RGB(WHITE)
BLIT WRITE 1, 40, 40, 4
PRINT PIXEL(41, 41); PIXEL(40, 40)
BLIT WRITE 1, 319, 0, 1
PRINT PIXEL(319, 0)
' the copy form shifts a strip right by one without smearing
Wipe
FOR x = 0 TO 9 : PIXEL x, 100, x * 10 : NEXT
BLIT 0, 100, 1, 100, 10, 1
PRINT PIXEL(0, 100); PIXEL(1, 100); PIXEL(5, 100); PIXEL(10, 100)
' the whole panel fits, one pixel more does not
BLIT READ 2, 0, 0, 320, 240
ON ERROR SKIP 1 : BLIT READ 2, 0, 0, 321, 240
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT READ 65, 0, 0, 1, 1
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT WRITE 9, 0, 0
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT 0, 0, 5, 5, 0, 10
PRINT MM.ERRMSG$
BLIT CLOSE 99 : BLIT CLOSE 9 : BLIT CLOSE #2
ON ERROR SKIP 1 : BLIT WRITE 2, 0, 0
PRINT MM.ERRMSG$
' BLIT LOAD from a picture SAVE IMAGE wrote; without an extension ".bmp" is added
Wipe
BOX 0, 0, 20, 10, 0, , RGB(YELLOW) : PIXEL 15, 5, RGB(RED)
SAVE IMAGE "logo", 0, 0, 20, 10
Wipe
BLIT LOAD #3, "logo"
BLIT WRITE 3, 100, 100
PRINT PIXEL(100, 100); PIXEL(115, 105); PIXEL(120, 100)
BLIT LOADBMP 4, "logo.bmp", 10, 5
BLIT WRITE 4, 0, 0
PRINT PIXEL(5, 0); PIXEL(9, 4); PIXEL(10, 0)
ON ERROR SKIP 1 : BLIT LOAD 2 "logo"
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT LOAD 2, "nothere"
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT LOAD 2, "logo", 15, 0, 6, 1
PRINT MM.ERRMSG$
ON ERROR SKIP 1 : BLIT LOAD 0, "logo"
PRINT MM.ERRMSG$

' CLS would empty the console too
SUB Wipe
  BOX 0, 0, 320, 240, 0, , 0
END SUB
