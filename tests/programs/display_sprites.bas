' SPRITE: read, show over a background and hide it again, see-through pixels, the
' SPRITE( ) reports, collisions and edges, and the interrupt.
OPTION LCDPANEL ILI9341
CLS
BOX 0, 0, 4, 4, 0, , RGB(RED) : PIXEL 1, 1, 0
SPRITE READ 1, 0, 0, 4, 4
BOX 0, 0, 40, 40, 0, , RGB(GREEN)
SPRITE SHOW 1, 12, 12, 1
PRINT PIXEL(12, 12); PIXEL(13, 13)
SPRITE HIDE 1
PRINT PIXEL(12, 12); SPRITE(X, 1); SPRITE(L, 1); SPRITE(W, 1)
' options 4 draw the black pixel too; WRITE draws it by default (0), leaves it with 4
SPRITE SHOW #1, 12, 12, 1, 4 : PRINT PIXEL(13, 13); : SPRITE HIDE 1
SPRITE WRITE 1, 20, 20, 0 : PRINT PIXEL(21, 21);
SPRITE WRITE 1, 30, 30 : PRINT PIXEL(31, 31)
' mirrored: options 1 puts the black pixel at column 2
SPRITE SHOW 1, 0, 0, 1, 1 : PRINT PIXEL(1, 1); PIXEL(2, 1) : SPRITE HIDE 1
' straddling the left and top edges: only the visible part, edges 1 + 2
SPRITE SHOW 1, -2, -2, 1
PRINT PIXEL(0, 0); PIXEL(2, 0); SPRITE(E, 1); SPRITE(X, 1)
SPRITE HIDE 1
PRINT PIXEL(0, 0)
' layers: 1 and 2 do not collide, layer 0 collides with all, touching is no collision
SPRITE COPY 1, 2, 3
SPRITE SHOW 1, 50, 50, 1 : SPRITE SHOW 2, 52, 52, 2
PRINT SPRITE(C, 2); SPRITE(N); SPRITE(N, 2)
SPRITE SHOW 3, 52, 52, 0
PRINT SPRITE(C, 3); SPRITE(C, 3, 1); SPRITE(C, 3, 2); SPRITE(C, 3, 3); SPRITE(T, 3)
SPRITE SHOW 4, 56, 50, 1
PRINT SPRITE(C, 4)
' distance and bearing between centres: up 0, right pi/2, down pi, left 3 pi/2
SPRITE SHOW 4, 50, 40, 1 : PRINT SPRITE(D, 1, 4); SPRITE(V, 1, 4)
SPRITE SHOW 4, 60, 50, 1 : PRINT SPRITE(V, 1, 4)
SPRITE SHOW 4, 50, 60, 1 : PRINT SPRITE(V, 1, 4)
SPRITE SHOW 4, 40, 50, 1 : PRINT SPRITE(V, 1, 4)
SPRITE SHOW 4, 50, 50, 1 : PRINT SPRITE(V, 1, 4)
' HIDE ALL and RESTORE keep the stacking: 3 (shown after 1 and 2) stays on top
SPRITE CLOSE 4
BOX 2, 2, 1, 1, 0, , RGB(BLUE) : SPRITE READ 5, 0, 0, 4, 4
SPRITE SWAP 3, 5
PRINT SPRITE(X, 3); SPRITE(X, 5); PIXEL(54, 54)
SPRITE HIDE ALL
PRINT SPRITE(N); PIXEL(54, 54)
SPRITE RESTORE
PRINT SPRITE(N); PIXEL(54, 54)
SPRITE HIDE ALL : SPRITE HIDE ALL : SPRITE RESTORE
PRINT SPRITE(N)
' NEXT and MOVE; the interrupt sees an edge
SPRITE SHOW 1, 100, 100, 1
SPRITE INTERRUPT hit
SPRITE NEXT 1, 110, 100 : SPRITE MOVE
PRINT SPRITE(X, 1); hits
SPRITE NEXT 1, -1, 100 : SPRITE MOVE
PRINT SPRITE(X, 1); hits; SPRITE(S)
SPRITE INTERRUPT 0
SPRITE CLOSE ALL
PRINT SPRITE(N); SPRITE(W, 1)
' LOADARRAY: elements past the array's end give 0
DIM a%(2) = (&HFF0000, &HFF00, &HFF)
SPRITE LOADARRAY 6, 2, 2, a%()
SPRITE WRITE 6, 200, 200, 0
PRINT PIXEL(200, 200); PIXEL(201, 200); PIXEL(200, 201); PIXEL(201, 201)
END
SUB hit
  hits = hits + 1
END SUB
