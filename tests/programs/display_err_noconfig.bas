OPTION LCDPANEL DISABLE
CLS
PRINT "CLS without a panel does nothing"
LINE 0, 0, 1, 1
