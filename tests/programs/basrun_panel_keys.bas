' A game loop that waits on INKEY$, on a panel chosen with --panel
BOX 0, 0, 240, 320, 1, RGB(WHITE), RGB(WHITE)
PRINT HEX$(PIXEL(239, 300))
score = 0
DO
  k$ = INKEY$
  IF k$ = "" THEN CONTINUE DO
  IF k$ = CHR$(13) THEN PRINT "<enter>" : CONTINUE DO
  IF k$ = "q" THEN EXIT DO
  score = score + 1
  PRINT k$;
LOOP
PRINT "score"; score
