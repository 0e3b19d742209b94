' I2C on the default bus (a DS3231 at &H68 and an LM75 at &H48): transfers, MM.I2C,
' the byte lists of WRITE and every refused form.
DIM d%(3) = (1, 2, 3, 4), small%(1)
I2C OPEN 100, 1000
I2C WRITE &H48, 0, 1, 0
I2C READ &H48, 0, 3, b$
PRINT HEX$(ASC(b$)); " "; HEX$(ASC(MID$(b$,2))); " "; HEX$(ASC(MID$(b$,3)))
I2C CHECK &H10
PRINT "check &H10:"; MM.I2C
I2C CHECK &H68
PRINT "check &H68:"; MM.I2C
' A read from nobody keeps the target; the next acknowledged transfer clears MM.I2C.
x = 7
I2C READ &H22, 0, 1, x
PRINT "nobody:"; x; MM.I2C
' The DS3231's Control register after a pointer write; an array target gets one byte each.
DIM r%(1)
I2C WRITE &H68, 0, 1, 14
I2C READ &H68, 0, 2, r%()
PRINT "control &H"; HEX$(r%(0)); " status &H"; HEX$(r%(1)); MM.I2C
' LM75 set points as words, most significant byte first; a third byte repeats the first.
I2C WRITE &H48, 0, 3, 3, &H50, &H80
I2C READ &H48, 0, 3, t$
PRINT "tos"; ASC(t$); ASC(MID$(t$, 2)); ASC(MID$(t$, 3))
' Data lists: numbers, strings and arrays, cut to the count.
I2C WRITE &H48, 0, 3, 2, "KF"
I2C READ &H48, 0, 2, h$
PRINT "thyst "; h$
I2C WRITE &H48, 0, 1, 1, d%()
I2C WRITE &H48, 0, 2, 1, 2.9
I2C READ &H48, 0, 1, c
PRINT "config"; c
I2C CLOSE
DATA "I2C WRITE &H48, 0, 0, 0"
DATA "I2C WRITE &H48, 0, 256, 0"
DATA "I2C WRITE &H48, 0, 4, 1, 2"
DATA "I2C WRITE &H48, 0, 4, small%()"
DATA "I2C WRITE &H48, 0, 4, none%()"
DATA "I2C WRITE &H48 0, 4"
DATA "I2C READ &H48, 0, 1"
DATA "I2C START"
DATA "I2C CLOSE 1"
DATA ""
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  Try s$
LOOP

' I2C2 is a bus of its own: open I2C does not open it.
I2C OPEN 400
TryClosed "I2C2 WRITE &H48, 0, 1, 0"
I2C CLOSE
TryClosed "I2C WRITE &H48, 0, 1, 0"

SUB TryClosed(s$)
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
END SUB

SUB Try(s$)
  I2C OPEN 100
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
  I2C CLOSE
END SUB
