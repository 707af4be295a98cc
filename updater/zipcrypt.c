/*
 * Runs the traditional zip cipher over the caller's keys, in place. Setting up keys must come
 * first, as it also fills the table shared by all entries. The keys advance with each byte, so an
 * entry's bytes must pass in order, in one call or several.
 */
#include "zipcrypt.h"

#include <pthread.h>
#include <zlib.h>

#include <minizip/crypt.h>

/* crypt.h wants the CRC table as unsigned long; zlib's entries are narrower. */
static unsigned long crc_table[256];
static pthread_once_t crc_once = PTHREAD_ONCE_INIT;

static void fill_table(void) {
  const z_crc_t* t = get_crc_table();
  for (int i = 0; i < 256; ++i) crc_table[i] = t[i];
}

void velor_zip_init_keys(VelorZipKeys* keys, const char* password) {
  pthread_once(&crc_once, fill_table);
  init_keys(password, keys->k, crc_table);
}

void velor_zip_decrypt(VelorZipKeys* keys, unsigned char* bytes, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) {
    int c = bytes[i];
    zdecode(keys->k, crc_table, c);
    bytes[i] = (unsigned char)c;
  }
}

void velor_zip_encrypt(VelorZipKeys* keys, unsigned char* bytes, unsigned long count) {
  /* Scratch that the zencode macro needs for its keystream byte. */
  int t;
  for (unsigned long i = 0; i < count; ++i) bytes[i] = (unsigned char)zencode(keys->k, crc_table, bytes[i], t);
}
