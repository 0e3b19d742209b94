' SPRITE LOAD from a sprite file the program writes: hex digits are palette colours,
' blanks the transparent colour; a file that ends early is a notice, not an error.
OPTION LCDPANEL ILI9341
CLS
OPEN "ship.spr" FOR OUTPUT AS #1
PRINT #1, "' two 3 x 2 sprites"
PRINT #1, "3, 2, 2"
PRINT #1, "F1f"
PRINT #1, " 8"
PRINT #1, "444"
PRINT #1, "G4."
CLOSE #1
SPRITE SET TRANSPARENT 3
SPRITE LOAD "ship"
PRINT SPRITE(W, 1); SPRITE(H, 1); SPRITE(W, 2)
SPRITE WRITE 1, 10, 10, 0
PRINT PIXEL(10, 10); PIXEL(11, 10); PIXEL(11, 11); PIXEL(10, 11)
OPEN "short.spr" FOR OUTPUT AS #1
PRINT #1, "2, 3" : PRINT #1, "11" : PRINT #1, "11" : PRINT #1, "22"
CLOSE #1
SPRITE LOAD "short.spr", 10
PRINT SPRITE(W, 11); SPRITE(W, 12)
ON ERROR SKIP 1 : SPRITE LOAD "short", 63
PRINT MM.ERRMSG$
