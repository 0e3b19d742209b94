WEB CONNECT "Tavrino", "wrong"
PRINT "not reached"
