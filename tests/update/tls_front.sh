#!/bin/sh
# Serves TLS on 127.0.0.1:<port> in front of a plain server on 127.0.0.1:<target>, for ten
# minutes at most; writes its process id to <pid file> first, so it can be ended early.
#   tls_front.sh <pid file> <port> <certificate> <key> <target>
# When the server closes a connection, its TLS side is closed outright (shut-close): Wine's
# Schannel never notices the end of a half-closed one, and waits out its time limit.
echo $$ >"$1"
exec timeout 600 socat "OPENSSL-LISTEN:$2,bind=127.0.0.1,reuseaddr,fork,cert=$3,key=$4,verify=0,shut-close" \
  "TCP:127.0.0.1:$5" </dev/null >/dev/null 2>&1
