/*
 * Puts together a WAVE file as a string: a RIFF header around a format chunk and a data chunk,
 * with numbers written little-endian. In WaveFormat, -1 asks for the value that fits the other
 * fields, while 0 or more is written as given, even if it contradicts them.
 */
#pragma once
// Builds RIFF/WAVE files byte by byte, so a test can also break them.
#include <cstdint>
#include <string>

struct WaveFormat {
  uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  uint16_t subTag = 1;  // the extensible form's sub-format
  int channels = 2;
  uint32_t rate = 44100;
  int bits = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
  int formatSize = -1;  // -1: 16, or 40 for the extensible form
  int64_t dataSize = -1;  // -1: the samples' size
};

// Appends the low bytes, lowest first, and drops any above the count: 44100 in 4 bytes becomes 44
// AC 00 00.
inline void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string FormatChunk(const WaveFormat& format) {
  const int size = format.formatSize >= 0 ? format.formatSize : (format.tag == 0xFFFE ? 40 : 16);
  std::string body;
  PutLe(body, format.tag, 2);
  PutLe(body, static_cast<uint64_t>(format.channels), 2);
  PutLe(body, format.rate, 4);
  // By default 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame, and 4 * 44100 = 176400
  // bytes a second.
  const int align = format.blockAlign >= 0 ? format.blockAlign : format.channels * format.bits / 8;
  PutLe(body, static_cast<uint64_t>(align) * format.rate, 4);
  PutLe(body, static_cast<uint64_t>(align), 2);
  PutLe(body, static_cast<uint64_t>(format.bits), 2);
  if (format.tag == 0xFFFE) {
    // The extension's 22 bytes are 2 + 4 + 2 + 14; with the 16 before them and this field they
    // make 40.
    PutLe(body, 22, 2);
    PutLe(body, static_cast<uint64_t>(format.bits), 2);
    PutLe(body, 3, 4);
    PutLe(body, format.subTag, 2);
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  // Cuts or zero-fills the body, so the chunk's size field matches its bytes even for an odd
  // formatSize.
  body.resize(static_cast<size_t>(size), '\0');
  std::string chunk = "fmt ";
  PutLe(chunk, static_cast<uint64_t>(size), 4);
  return chunk + body;
}

// A declared size changes the size field alone; the samples stay as they are.
inline std::string DataChunk(const std::string& samples, int64_t declared = -1) {
  std::string chunk = "data";
  PutLe(chunk, static_cast<uint64_t>(declared >= 0 ? declared : static_cast<int64_t>(samples.size())), 4);
  return chunk + samples;
}

inline std::string RiffWave(const std::string& chunks) {
  std::string out = "RIFF";
  // The 4 counts the "WAVE" mark, which belongs to the RIFF size.
  PutLe(out, 4 + chunks.size(), 4);
  return out + "WAVE" + chunks;
}

inline std::string WaveBytes(const WaveFormat& format, const std::string& samples) {
  return RiffWave(FormatChunk(format) + DataChunk(samples, format.dataSize));
}
