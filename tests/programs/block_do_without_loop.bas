PRINT "never printed"
X = 1
DO
  X = X + 1
