' Counts past the 64-bit clock's reach saturate, and sizes of either sign are checked.
TIMER = 9.3E18
PRINT MM.INFO(UPTIME) > 9.2E15
PLAY TONE 440, 440, 1E19, Done
PAUSE 50
PRINT MM.INFO(SOUND)
ON ERROR SKIP
PRINT STR$(1, -1E19)
PRINT MM.ERRMSG$
PRINT STR$(1, -5, 2)
END
SUB Done
  PRINT "tone ended"
END SUB
