#!/usr/bin/env bash
# Makes the keys a test build trusts: a minisign key pair for signed documents
# and releases, and a throw-away CA with a certificate for localhost and
# 127.0.0.1. Nothing made here is ever committed. Kept between runs of one
# build folder so the compiled-in key matches.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
if [ ! -f updater.key ]; then
  rm -f updater.pub
  minisign -G -W -p updater.pub -s updater.key >/dev/null
fi
# The certificates live 30 days; a build folder kept longer gets fresh ones.
if [ ! -f server.pem ] || ! openssl x509 -checkend 86400 -noout -in server.pem >/dev/null 2>&1 ||
  ! openssl x509 -checkend 86400 -noout -in ca.pem >/dev/null 2>&1; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Movark Test CA" \
    -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
    -extfile server.ext -out server.pem 2>/dev/null
  rm -f server.csr server.ext
fi
