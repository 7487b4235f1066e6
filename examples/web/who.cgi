#!/bin/sh
# who.json served live by CGI, in place of a file the cron line or the timer
# writes. For Apache (a2enmod cgi), beside the page's files:
#   ScriptAlias /who/who.json /usr/lib/cgi-bin/who.cgi
# The web server's user must be able to read the board's files. Nothing
# from the request is looked at. What lkp says on standard error goes to
# the web server's error log.
LKP=/usr/local/bin/lkp
DOOR_DIR=/bbs/door
CONFIG=LKP.CFG

if cd "$DOOR_DIR" && out=$("$LKP" --who --json "$CONFIG"); then
  printf 'Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n\r\n'
  printf '%s\n' "$out"
else
  printf 'Status: 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n'
  printf 'The board cannot be read just now.\n'
fi
