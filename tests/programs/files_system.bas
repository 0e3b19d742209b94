' Folders and files on drive A:, FILES and DIR$
MKDIR "logs"
OPEN "logs/a.txt" FOR OUTPUT AS #1 : PRINT #1, "12345"; : CLOSE #1
COPY "logs/a.txt" TO "b.TXT"
RENAME "b.TXT" AS "logs/C.txt"
MKDIR "logs/Sub"
CHDIR "LOGS" : PRINT CWD$
FILES
FILES "*.TXT"
FILES "?.t*"
FILES "../*"
PRINT DIR$("*.txt", FILE); " "; DIR$(); " "; DIR$; "|"; DIR$(); "|"
CHDIR ".." : PRINT CWD$ : CHDIR ".." : PRINT CWD$
PRINT DIR$("logs/*", ALL); " "; DIR$; " "; DIR$; " "; DIR$; "|"
PRINT DIR$("\logs\", DIR); "|"; DIR$("*", DIR); "|"; DIR$("*.*"); "|"
CHDIR "a:/logs/sub" : PRINT CWD$ : CHDIR "/" : PRINT CWD$
ON ERROR SKIP : KILL "logs" : PRINT MM.ERRMSG$
ON ERROR SKIP : RMDIR "logs" : PRINT MM.ERRMSG$
ON ERROR SKIP : RMDIR "nope" : PRINT MM.ERRMSG$
ON ERROR SKIP : MKDIR "logs" : PRINT MM.ERRMSG$
ON ERROR SKIP : MKDIR "logs/a.txt" : PRINT MM.ERRMSG$
ON ERROR SKIP : RENAME "logs/a.txt" AS "logs/c.txt" : PRINT MM.ERRMSG$
ON ERROR SKIP : RENAME "nope" AS "x" : PRINT MM.ERRMSG$
ON ERROR SKIP : RENAME "logs/a.txt" "x" : PRINT MM.ERRMSG$
ON ERROR SKIP : COPY "logs/a.txt" TO "LOGS/A.TXT" : PRINT MM.ERRMSG$
ON ERROR SKIP : COPY "logs" TO "x" : PRINT MM.ERRMSG$
ON ERROR SKIP : COPY "logs/a.txt", "x" : PRINT MM.ERRMSG$
ON ERROR SKIP : CHDIR "nope" : PRINT MM.ERRMSG$
ON ERROR SKIP : CHDIR "logs/a.txt" : PRINT MM.ERRMSG$
ON ERROR SKIP : DRIVE "C" : PRINT MM.ERRMSG$
ON ERROR SKIP : DRIVE "b:" : PRINT MM.ERRMSG$
ON ERROR SKIP : KILL "/" : PRINT MM.ERRMSG$
ON ERROR SKIP : RENAME "/" AS "x" : PRINT MM.ERRMSG$
ON ERROR SKIP : RMDIR "../.." : PRINT MM.ERRMSG$
ON ERROR SKIP : x$ = DIR$("*", EVERYTHING) : PRINT MM.ERRMSG$
ON ERROR SKIP : OPEN "../../../x.txt" FOR INPUT AS #1 : PRINT MM.ERRMSG$
' An open file keeps its name
OPEN "logs/a.txt" FOR APPEND AS #1
ON ERROR SKIP : KILL "logs/a.txt" : PRINT MM.ERRMSG$
ON ERROR SKIP : RENAME "logs/a.txt" AS "z.txt" : PRINT MM.ERRMSG$
PRINT #1, "6" : CLOSE #1
COPY "logs/a.txt" TO "logs/c.txt" : OPEN "logs/c.txt" FOR INPUT AS #1 : PRINT LOF(#1) : CLOSE #1
RENAME "logs/sub" AS "moved" : KILL "logs/a.txt" : KILL "logs/c.txt" : RMDIR "logs"
DRIVE "a:"
FILES
RMDIR "moved"
FILES "*"
