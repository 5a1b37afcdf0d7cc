/*
 * MakeZip writes the items in order into a new archive, closing one entry before it opens the
 * next. A failed ASSERT only leaves the helper, so the calling test runs on.
 */
#pragma once
// Small zip archives for the updater's tests, written with minizip.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <string>
#include <vector>

struct ZipItem {
  std::string name;
  std::string data;
  unsigned mode = 0100644;  // with the file-type bits, as Unix zip stores them
  bool unixMade = true;
  const char* password = nullptr;
};

inline void MakeZip(const std::string& path, const std::vector<ZipItem>& items) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipItem& item : items) {
    zip_fileinfo info{};
    info.external_fa = item.unixMade ? static_cast<uLong>(item.mode) << 16 : 0;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()));
    // The upper byte of the version field names the host system, 3 for Unix, so a Unix item gets 3
    // * 256 + 20 = 788. The checksum goes in beforehand because encryption with a password needs
    // it.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                      item.password, crc, item.unixMade ? (3u << 8) | 20u : 20u, 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, item.data.data(), static_cast<unsigned>(item.data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

