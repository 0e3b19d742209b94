' Where each whole-program command may run, and that a command reads its whole text
' before the place test (EDIT's refusal comes first).
SUB Try(s$)
  ON ERROR SKIP 1
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
  ON ERROR ABORT
END SUB
Try "NEW"
Try "NEW 1"
Try "LOAD " + CHR$(34) + "prog" + CHR$(34)
Try "LOAD " + CHR$(34) + "prog" + CHR$(34) + ", X"
Try "EDIT 1 2"
Try "AUTOSAVE"
Try "AUTOSAVE CRUNCH APPEND"
Try "UPDATE FIRMWARE"
Try "UPDATE"
Try "CPU"
Try "CPU SLEEP -1"
Try "LIST SYSTEM I2C"
Try "SAVE COMPRESSED"
Try "LOAD FONT 1"
Try "RUN " + CHR$(34) + "other" + CHR$(34)
Try "CHAIN " + CHR$(34) + "other" + CHR$(34)
Try "LIST " + CHR$(34) + "other" + CHR$(34)
Try "XMODEM SEND"
Try "ZMODEM RECEIVE"
SAVE PERSISTENT 41.5
PRINT MM.PERSISTENT
t = TIMER
CPU SLEEP 0.2
PRINT TIMER - t >= 190
