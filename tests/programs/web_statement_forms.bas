' The WEB forms that need no server, and the messages of the ones Tavrino can't run.
WEB CONNECT "Guest", "any password at all"
PRINT MM.INFO(IP ADDRESS)
WEB CONNECT "Tavrino", "quelbat", "mite", "192.168.1.77"
PRINT MM.INFO(IP ADDRESS)
WEB CONNECT
DIM r%(100)
ON ERROR SKIP
WEB TCP CLIENT REQUEST "GET / HTTP/1.1" + CHR$(13) + CHR$(10), r%()
PRINT MM.ERRMSG$
WEB OPEN TCP CLIENT "api.example.com", 80
WEB TCP CLIENT REQUEST "GET /weather HTTP/1.1" + CHR$(13) + CHR$(10) + "Host: x", r%(), 5000
PRINT LLEN(r%()); LINSTR(r%(), CHR$(13) + CHR$(10))
PRINT LGETSTR$(r%(), 1, 15)
WEB CLOSE TCP CLIENT
ON ERROR SKIP
WEB TCP CLIENT REQUEST "GET /", r%()
PRINT MM.ERRMSG$
WEB CLOSE
q$ = CHR$(34)
Try "WEB CONNECT " + q$ + "Tavrino" + q$
Try "WEB NTP 14.5"
Try "WEB NTP -13"
Try "WEB MQTT"
Try "WEB TCP CLIENT"
Try "WEB TCP CLIENT STREAM " + q$ + "a" + q$
Try "WEB TCP CLIENT REQUEST " + q$ + "q" + q$
Try "WEB UDP"
Try "WEB UDP INTERRUPT Nothing"
Try "WEB OPEN TCP STREAM " + q$ + "a" + q$ + ", 80"
Try "WEB OPEN"
Try "WEB REQUEST " + q$ + "x" + q$
Try "WEB SMTP"
Try "WEB"
Try "WEB CONNECT " + q$ + "Nowhere" + q$ + ", " + q$ + "x" + q$
Try "WEB CONNECT " + q$ + "guest" + q$ + ", " + q$ + "x" + q$
Try "WEB NTP"
Try "WEB SCAN"
PRINT "end"

SUB Try f$
  ON ERROR SKIP
  EXECUTE f$
  PRINT f$; " -> "; MM.ERRMSG$
END SUB
