? "question mark prints"
DEVICE HUMID GP2
