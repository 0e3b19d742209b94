' LENGTH before an initial value: the "=" starts the value, it is no comparison
DIM name$ LENGTH 8 = "Ada"
DIM tag$(2) LENGTH 4 = ("a", "bb", "ccc")
CONST W = 10
DIM s$ LENGTH W + 2 = "ok"
LOCAL_TEST
PRINT name$; " "; tag$(2); " "; s$
SUB LOCAL_TEST
  LOCAL t$ LENGTH 3 = "xyz"
  PRINT t$
END SUB
