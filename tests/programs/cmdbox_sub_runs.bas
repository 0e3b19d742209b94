' SUBs called from the command box run to their END SUB, or stop with a message.
Count = 0
SUB Forever
  DO
    Count = Count + 1
  LOOP
END SUB
SUB Waits
  PAUSE 30
  PRINT "waited"
END SUB
SUB Fails
  LOCAL inner = 1
  PRINT "before"
  ERROR "made to fail"
  PRINT "never"
END SUB
SUB Asks
  INPUT "name"; N$
END SUB
SUB Outer
  Inner 2
  PRINT "outer done"
END SUB
SUB Inner(k)
  FOR j = 1 TO k : PRINT "inner"; j : NEXT
END SUB
PRINT "ready"
