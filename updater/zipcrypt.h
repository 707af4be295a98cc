// Traditional zip encryption (the keys of minizip's crypt.h, which is C and
// is compiled as such in zipcrypt.c): encrypted entries are read raw and
// decrypted here, since the system's minizip is built without it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The three keys of one entry.
typedef struct VelorZipKeys {
  unsigned long k[3];
} VelorZipKeys;

// Keys for `password` (NUL-terminated).
void velor_zip_init_keys(VelorZipKeys* keys, const char* password);
// Decrypts / encrypts `count` bytes in place.
void velor_zip_decrypt(VelorZipKeys* keys, unsigned char* bytes, unsigned long count);
void velor_zip_encrypt(VelorZipKeys* keys, unsigned char* bytes, unsigned long count);

#ifdef __cplusplus
}
#endif
