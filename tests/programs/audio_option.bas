' OPTION AUDIO in the command box: its forms, its refusals, and PLAY gated by it.
PRINT "program"
