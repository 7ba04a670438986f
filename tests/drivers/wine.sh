#!/bin/sh
# Keeps one wine server running for a whole test run, so that no run of a
# program starts a server of its own and waits for it to go away; the first
# start also creates wine's prefix, which takes some seconds.
# usage: wine.sh start|stop WINE   (the prefix is $WINEPREFIX)
set -eu
server=$(dirname "$2")/wineserver
case $1 in
start)
    mkdir -p "$WINEPREFIX"
    "$server" -k 2>/dev/null && "$server" -w  # one left by a run cut short
    "$server" -p </dev/null >/dev/null 2>&1
    "$2" wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    "$server" -k
    ;;
esac
