' A PAUSE too long to add to the clock waits (for ever), it does not end at once.
SETTICK 300, Done
PRINT "a"
PAUSE 9223372036854775807
PRINT "b"
END
SUB Done
  PRINT "still waiting"
  END
END SUB
