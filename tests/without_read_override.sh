#!/bin/sh
# Runs a command as this user, but without the powers that let root read any file, so a
# test of an unreadable file means the same as root (in CI) as for a player.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --bounding-set=-dac_override,-dac_read_search \
    --inh-caps=-dac_override,-dac_read_search -- "$@"
fi
exec "$@"
