? "question mark prints"
CAMERA OPEN
