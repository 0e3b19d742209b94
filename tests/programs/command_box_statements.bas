' A line typed in the command box runs all its statements in turn, as a program line
' does: single-line IF with ELSE, comments, SUB calls, and the first error ends the line.
SUB Bump
  N = N + 1
END SUB
PRINT "ran"
