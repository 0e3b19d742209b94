PRINT "a"
ERROR "Bad " + "value"
