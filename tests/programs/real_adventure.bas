' A tiny text adventure: three rooms, a lamp and a key.
' Commands are read with LINE INPUT and parsed word by word.
OPTION EXPLICIT
OPTION BASE 1
DIM room$(3) = ("Hall", "Library", "Cellar")
DIM exits$(3) = ("N2,D3", "S1", "U1")
DIM item$(3) LENGTH 10 = ("lamp", "key", "")
DIM item.room%(3) = (1, 2, 0)
DIM here% = 1, moves% = 0, carrying$ = ""
DIM cmd$, verb$, noun$, sp%

Describe
DO
  LINE INPUT "> ", cmd$
  cmd$ = UCASE$(TRIM$(cmd$, " ", "B"))
  IF cmd$ = "" THEN CONTINUE DO
  moves% = moves% + 1
  sp% = INSTR(cmd$, " ")
  IF sp% THEN
    verb$ = LEFT$(cmd$, sp% - 1) : noun$ = MID$(cmd$, sp% + 1)
  ELSE
    verb$ = cmd$ : noun$ = ""
  ENDIF
  SELECT CASE verb$
    CASE "N", "S", "U", "D"
      Walk verb$
    CASE "GO"
      Walk LEFT$(noun$, 1)
    CASE "LOOK", "L"
      Describe
    CASE "TAKE", "GET"
      Take LCASE$(noun$)
    CASE "INV", "I"
      IF carrying$ = "" THEN PRINT "You carry nothing." ELSE PRINT "You carry:"; carrying$
    CASE "QUIT", "Q"
      EXIT DO
    CASE ELSE
      PRINT "I don't know how to "; CHR$(34); LCASE$(verb$); CHR$(34); "."
  END SELECT
LOOP
PRINT "You made"; moves%; " moves and found"; FIELDCOUNT(carrying$); " things."
END

SUB Describe
  LOCAL i%, n%
  PRINT "You are in the "; room$(here%); "."
  n% = 0
  FOR i% = 1 TO 3
    IF item.room%(i%) = here% THEN PRINT "There is a "; item$(i%); " here." : n% = n% + 1
  NEXT
  PRINT "Exits:";
  FOR i% = 1 TO LEN(exits$(here%)) STEP 3
    PRINT " "; FIELD$("North,South,Up,Down", INSTR("NSUD", MID$(exits$(here%), i%, 1)), ",");
  NEXT i%
  PRINT
END SUB

SUB Walk dir$
  LOCAL k% = INSTR(exits$(here%), dir$)
  IF k% = 0 OR dir$ = "" THEN
    PRINT "You can't go that way."
  ELSEIF dir$ = "D" AND INSTR(carrying$, "lamp") = 0 THEN
    PRINT "It is too dark to go down without a lamp."
  ELSE
    here% = VAL(MID$(exits$(here%), k% + 1, 1))
    Describe
  ENDIF
END SUB

SUB Take what$
  LOCAL i%
  FOR i% = 1 TO 3
    IF item$(i%) = what$ AND item.room%(i%) = here% THEN
      item.room%(i%) = 0
      carrying$ = carrying$ + " " + what$
      PRINT "Taken: "; what$; " ("; STR$(LEN(carrying$)); " letters carried)"
      EXIT SUB
    ENDIF
  NEXT i%
  PRINT "There is no "; what$; " here."
END SUB

FUNCTION FIELDCOUNT(s$) AS INTEGER
  LOCAL i%
  FOR i% = 1 TO LEN(s$)
    IF MID$(s$, i%, 1) = " " THEN FIELDCOUNT = FIELDCOUNT + 1
  NEXT i%
END FUNCTION
