' The DS18B20 on the 1-Wire bus: the scratchpad before and after CONVERT T, READ ROM,
' bit-wise reads and writes, MM.ONEWIRE, TEMPR and the refused forms.
DIM b(8)
ONEWIRE WRITE GP5, 1, 2, &HCC, &HBE
ONEWIRE READ GP5, 0, 2, b(0), b(1)
PRINT "power-on:"; HEX$(b(0)); " "; HEX$(b(1)); MM.ONEWIRE
ONEWIRE WRITE GP5, 1, 2, &HCC, &H44
ONEWIRE WRITE GP5, 1, 2, &HCC, &HBE
ONEWIRE READ GP5, 0, 9, b(0), b(1), b(2), b(3), b(4), b(5), b(6), b(7), b(8)
Show
ONEWIRE WRITE 7, 1, 1, &H33
ONEWIRE READ 7, 0, 9, b(0), b(1), b(2), b(3), b(4), b(5), b(6), b(7), b(8)
Show
' Bit mode: SKIP ROM and READ POWER SUPPLY written a bit at a time, the answer read so too.
ONEWIRE RESET GP2
FOR i = 0 TO 7 : ONEWIRE WRITE GP2, 4, 1, (&HCC >> i) AND 1 : NEXT
FOR i = 0 TO 7 : ONEWIRE WRITE GP2, 4, 1, (&HB4 >> i) AND 1 : NEXT
p = 0
FOR i = 0 TO 7 : ONEWIRE READ GP2, 4, 1, bt : p = p + bt * 2 ^ i : NEXT
PRINT "power supply"; p
' WRITE SCRATCHPAD skips its three bytes; the next byte is a command again.
ONEWIRE WRITE GP2, 1, 6, &HCC, &H4E, &H44, &H44, &H44, &HBE
ONEWIRE READ GP2, 0, 1, lo
PRINT "after write scratchpad"; lo
PRINT TEMPR(GP5)
TEMPR START GP5, 3
PRINT TEMPR(GP5)
DATA "ONEWIRE"
DATA "ONEWIRE RESET"
DATA "ONEWIRE WRITE GP5, 1"
DATA "ONEWIRE WRITE GP5, 1, 2, &HCC"
DATA "ONEWIRE SEARCH GP5"
DATA "TEMPR START GP5, 4"
DATA "TEMPR GP5"
DATA "x = TEMPR(GP5"
DATA ""
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
LOOP

SUB Show
  LOCAL i, s$
  FOR i = 0 TO 8 : s$ = s$ + " " + HEX$(b(i), 2) : NEXT
  PRINT s$
END SUB
