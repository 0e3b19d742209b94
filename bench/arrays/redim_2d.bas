' REDIM PRESERVE in a loop, two dimensions: the last one grown 20,000 times by one.
DIM FLOAT M(3, 0)
FOR K = 1 TO 20000 : REDIM PRESERVE M(3, K) : M(2, K) = K : NEXT
S = 0 : FOR K = 0 TO 20000 : S = S + M(2, K) : NEXT
PRINT "redim_2d"; S
