#!/bin/sh
# libvask32.so must export exactly its twelve documented functions.
set -eu
expected="ACodeAlloc ACodeClear ACodeFree AgrGetClaveLiq AgrGetExac AgrGetIEData
AgrGetIENotaCount AgrGetUnit AgrMinName CompareASum ReadACode ReadACodeCAN"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
want=$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')
if [ "$actual" != "$want" ]; then
  echo "exports: $actual"
  echo "wanted:  $want"
  exit 1
fi
echo "12 exports"
