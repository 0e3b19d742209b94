' A part of a single-line IF that waits to run again (LINE INPUT # on a COM line that has
' not come) is tried again alone: the parts before it run once. basrun's timeout ends it.
OPEN "COM1:9600" AS #1
N = 1
IF N THEN PRINT "once"; : LINE INPUT #1, a$ : PRINT "not here"
