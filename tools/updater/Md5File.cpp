/*
 * Hashes a file in blocks of 64 KiB with nettle's MD5, so memory use does not grow with the file.
 */
#include "Md5File.h"

#include <fcntl.h>
#include <nettle/md5.h>
#include <unistd.h>

#include <cerrno>

#include "OsFiles.h"

std::string Md5File(const char* path) {
  int fd = OsLayer::Open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  md5_ctx context;
  md5_init(&context);
  unsigned char block[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    // Returning empty keeps a digest of half a file from passing as the whole one's.
    if (n < 0) {
      close(fd);
      return {};
    }
    if (n == 0) break;
    md5_update(&context, static_cast<size_t>(n), block);
  }
  close(fd);
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&context, sizeof digest, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    // High half first: 0x3f gives "3", then "f".
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}
