' The program as I2C slave: OPEN and its refusals, READ with nothing from the master,
' WRITE through the shared byte list, CLOSE.
I2C SLAVE OPEN &H30, Send, Received
DIM buf%(7)
I2C SLAVE READ 8, buf%(), n
PRINT "nothing yet:"; n; buf%(0)
I2C SLAVE WRITE 3, 1, "A", 300
I2C2 SLAVE OPEN &H31, Send, Received
I2C2 SLAVE CLOSE
DATA "I2C SLAVE WRITE 1, 1"
DATA "I2C SLAVE READ 1, b$, n"
DATA "I2C SLAVE OPEN 0, Send, Received"
DATA "I2C2 SLAVE OPEN 128, Send, Received"
DATA "I2C SLAVE OPEN 1, Nowhere, Received"
DATA "I2C SLAVE OPEN 1, Send, Gone"
DATA "I2C SLAVE OPEN 1 Send, Received"
DATA "I2C SLAVE LISTEN"
DATA ""
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
LOOP
I2C SLAVE OPEN 1, Send, Received
Try "I2C SLAVE WRITE 2, 1"
Try "I2C SLAVE WRITE 1 1"
Try "I2C SLAVE READ 1, b$"

SUB Try(s$)
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
END SUB

SUB Send
END SUB

SUB Received
END SUB
