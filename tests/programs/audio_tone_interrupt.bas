' A timed tone ends on time during PAUSE and runs its routine once; PLAY STOP forgets
' a waiting routine; PAUSE and RESUME keep the rest of a tone.
PLAY TONE 440, 440, 300, Done : PAUSE 600
PRINT "after first"
PLAY TONE 440, 440, 200, Done
PLAY STOP
PAUSE 400
PRINT "after stop"
PLAY TONE 440, 440, 300, Done
PAUSE 100
PLAY PAUSE
PAUSE 500
PRINT "paused, n ="; n
PLAY RESUME
PAUSE 100
PRINT "resumed, n ="; n
PAUSE 300
PRINT "end, n ="; n
PLAY TONE 440, 440, , Done
PAUSE 300
PRINT "no duration, n ="; n
END

SUB Done
  n = n + 1
  PRINT "done"
END SUB
