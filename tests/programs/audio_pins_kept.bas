' With OPTION AUDIO kept in the settings, its pins are the system's and PLAY works.
ON ERROR SKIP
SETPIN GP18, DOUT
PRINT MM.ERRMSG$
PLAY TONE 440, 440
PRINT "tone"
