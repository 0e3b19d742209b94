' SPI with the MCP3008 on each bus: the three-byte exchange per channel, WRITE and READ
' carrying an exchange between them, and the refused forms.
SPI OPEN 1000000, 0, 8
FOR ch = 1 TO 7
  a = SPI(1) : b = SPI(&H80 + ch * 16) : c = SPI(0)
  PRINT ch; a; b * 256 + c
NEXT
a = SPI(1) : b = SPI(&H80) : c = SPI(0)
PRINT "channel 0 in range: "; b * 256 + c >= 12 AND b * 256 + c <= 1012
' Bytes before the start bit change nothing.
PRINT SPI(0); SPI(&H90); SPI(1); SPI(&H90); SPI(0)
' The exchange finished inside WRITE: the next byte read has no start bit.
SPI WRITE 3, 1, &HA0, 0
SPI READ 1, x
PRINT "after a whole exchange:"; x
' WRITE leaves the exchange after the channel byte: READ takes the low byte, then idles.
SPI WRITE 2, 1, &HE0
DIM r%(1)
SPI READ 2, r%()
PRINT "channel 6 low byte:"; r%(0); r%(1)
' The first byte READ sends (0) is the channel byte of channel 0.
SPI WRITE 1, 1
SPI READ 2, r%()
v = r%(0) * 256 + r%(1)
PRINT "channel 0 by READ in range: "; v >= 12 AND v <= 1012
SPI2 OPEN 500000
a = SPI2(1) : b = SPI2(&H90) : c = SPI2(0)
PRINT "SPI2 channel 1:"; b * 256 + c
SPI CLOSE
SPI2 CLOSE
DATA "SPI2 READ 1, x"
DATA "x = SPI(5)"
DATA "x = SPI2(5)"
DATA "SPI WRITE 0, 1"
DATA "SPI READ 4000001, x"
DATA "SPI WRITE 2, 1"
DATA "SPI WRITE 1 1"
DATA "SPI START"
DATA ""
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  IF INSTR(s$, "0, 1") OR INSTR(s$, "4000001") OR INSTR(s$, "2, 1") OR INSTR(s$, "1 1") THEN SPI OPEN 1
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
  SPI CLOSE
LOOP
