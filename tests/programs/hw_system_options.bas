' OPTION SYSTEM I2C, OPTION SYSTEM SPI and OPTION SDCARD: kept in the settings from the
' last start (here the system I2C on GP4, GP5), refused in a program, typed at the
' prompt or run by a SUB called from there.
SUB Reserve
  OPTION SYSTEM SPI GP18, GP19, GP16
  OPTION SDCARD GP22
END SUB
ON ERROR SKIP
SETPIN GP5, DOUT
PRINT "SETPIN GP5: "; MM.ERRMSG$
ON ERROR SKIP
OPTION SYSTEM I2C GP2, GP3
PRINT "in a program: "; MM.ERRMSG$
