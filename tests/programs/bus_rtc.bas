' RTC on the DS3231 of the default bus: SETTIME in both forms, GETTIME moving the
' interpreter's clock, the chip's registers, and the refused forms.
RTC SETTIME "01/03/24 09:05:00"
PRINT "before GETTIME the clock is untouched: "; DATE$ <> "01-03-2024"
RTC GETTIME
PRINT DATE$; " "; LEFT$(TIME$, 7)
RTC GETREG 4, d : RTC GETREG 5, m : RTC GETREG 6, y
PRINT "registers (BCD):"; d; m; y
RTC SETTIME 2024, 1, 1
RTC GETTIME
PRINT DATE$; " "; LEFT$(TIME$, 7)
' Writing the BCD minutes moves the chip's clock.
RTC SETREG 1, &H42
RTC GETTIME
PRINT MID$(TIME$, 4, 2)
' An alarm register is only stored.
RTC SETREG 7, &H30
RTC GETREG 7, a
PRINT "alarm &H"; HEX$(a)
' Temperature in quarter degrees: 22.5 C at start.
RTC GETREG 17, t1 : RTC GETREG 18, t2
PRINT "temperature"; t1 + (t2 >> 6) / 4
DATA "RTC SETTIME 24, 13, 1, 12, 0, 0"
DATA "RTC SETTIME 2024, 2, 30"
DATA "RTC SETTIME 2100, 1, 1"
DATA "RTC SETTIME 2024, 1, 1, 24"
DATA "RTC SETTIME 2024, 1, 0"
DATA "RTC SETTIME 2024"
DATA "RTC GETREG 19, x"
DATA "RTC SETREG -1, 0"
DATA "RTC GETREG 1 x"
DATA "RTC ALARM"
DATA "RTC GETTIME now"
DATA ""
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
LOOP
