' Errors around a SUB called from a part of a single-line IF.
' An error inside the SUB skipped by ON ERROR SKIP: the SUB goes on, then the IF's parts.
IF 1 THEN Faulty : PRINT "after Faulty"
' An error in a part after the return belongs to the IF's line, and ends its parts.
ON ERROR IGNORE
IF 1 THEN Fine : X = 1 / 0 : PRINT "not after the error"
PRINT MM.ERRNO; MM.ERRLINE; " "; MM.ERRMSG$
IF 1 THEN GOSUB Sub100 : ERROR "second" : PRINT "not after ERROR"
PRINT MM.ERRLINE; " "; MM.ERRMSG$
ON ERROR ABORT
' A part the IF may not hold is refused when it is reached after the return.
IF 1 THEN Fine : DO
PRINT "not reached"
END
Sub100:
  PRINT "in GOSUB"
RETURN
SUB Faulty
  ON ERROR SKIP
  ERROR "inside"
  PRINT "Faulty goes on: "; MM.ERRMSG$
END SUB
SUB Fine
  PRINT "fine"
END SUB
