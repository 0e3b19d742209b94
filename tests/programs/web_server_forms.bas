' The web server's forms with no browser request open: reads store nothing, the
' replies go nowhere, and the errors are the statement's own.
DIM buff%(512)
WEB TCP INTERRUPT Serve
LONGSTRING APPEND buff%(), "left over"
WEB TCP READ 1, buff%()
PRINT "read"; LLEN(buff%()); buff%(0)
WEB TCP SEND 2, buff%()
WEB TCP CLOSE 3
WEB TRANSMIT CODE 4, 404
WEB TRANSMIT CODE 1.5, 200
PRINT "no connection: nothing sent"
ON ERROR SKIP
WEB TRANSMIT PAGE 1, "missing.html"
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB TRANSMIT FILE 1, "missing.json"
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB TCP READ 1
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB TCP OPEN 1
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB TRANSMIT HEADER 1
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB TCP INTERRUPT Nowhere
PRINT MM.ERRMSG$
END

SUB Serve
END SUB
