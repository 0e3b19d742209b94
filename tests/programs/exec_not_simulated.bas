? "question mark prints"
PLAY TONE 440, 440
