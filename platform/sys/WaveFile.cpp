/*
 * Walks the chunks of a RIFF/WAVE file up to its samples, then hands those out in whole frames.
 * Open checks the header, passes the format chunk to ReadFormat and stops at the data chunk,
 * leaving the stream at the first sample byte, where ReadFrames carries on. The format must come
 * before the data, since its frame size turns the data's byte count into frames. m_nFramesLeft
 * links the two calls: Open sets it, ReadFrames counts it down, and at 0 nothing more is read.
 */
#include "WaveFile.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "Kelvo_FileStream.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr int kMaxChannels = 64;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: as an int, a top byte of 0x80 or more shifted by 24 would
// reach the sign bit.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExactly(Kelvo_FileStream& file, unsigned char* buffer, int n) {
  return file.Read(reinterpret_cast<char*>(buffer), n) == n;
}

}  // namespace

WaveFile::WaveFile() = default;
WaveFile::~WaveFile() = default;

bool WaveFile::ReadFormat(uint32_t size, std::string& error) {
  if (size < 16) {
    error = "format chunk too short";
    return false;
  }
  unsigned char fmt[40] = {};
  // Takes at most the 40 bytes of the extensible form; the rest of a longer chunk is passed over
  // by Open's absolute seek.
  const int wanted = size < sizeof fmt ? static_cast<int>(size) : static_cast<int>(sizeof fmt);
  if (!ReadExactly(*m_file, fmt, wanted)) {
    error = "format chunk cut short";
    return false;
  }
  uint16_t tag = Le16(fmt);
  const int channels = Le16(fmt + 2);
  const uint32_t rate = Le32(fmt + 4);
  const int blockAlign = Le16(fmt + 12);
  const int bits = Le16(fmt + 14);
  if (tag == kTagExtensible) {
    if (wanted < 40) {
      error = "extensible format chunk too short";
      return false;
    }
    tag = Le16(fmt + 24);  // the first two bytes of the sub-format GUID
  }
  if (channels < 1 || channels > kMaxChannels || rate == 0) {
    error = "bad channel count or rate";
    return false;
  }
  if (tag == kTagPcm && bits == 8) {
    m_kind = kUnsigned8;
  } else if (tag == kTagPcm && bits == 16) {
    m_kind = kSigned16;
  } else if (tag == kTagPcm && bits == 24) {
    m_kind = kSigned24Packed;
  } else if (tag == kTagPcm && bits == 32) {
    m_kind = kSigned32;
  } else if (tag == kTagFloat && bits == 32) {
    m_kind = kFloat32;
  } else {
    char text[80];
    std::snprintf(text, sizeof text, "unsupported format %u with %d bits", tag, bits);
    error = text;
    return false;
  }
  // Samples must be packed: 2 channels of 24 bits need blocks of 6 bytes, so 24 bits kept in
  // 4-byte containers (blocks of 8) are refused. This also keeps the frame size, by which Open
  // divides, above 0.
  if (blockAlign != channels * bits / 8) {
    error = "block size does not match the format";
    return false;
  }
  m_nChannels = channels;
  m_nRate = rate;
  m_nFrameBytes = blockAlign;
  return true;
}

bool WaveFile::Open(const char* path, std::string& error) {
  m_file = std::make_unique<Kelvo_FileStream>();
  if (path == nullptr || m_file->Open(path, O_RDONLY) < 0) {
    error = "cannot open the file";
    return false;
  }
  const long fileSize = m_file->Seek(0, SEEK_END);
  if (fileSize < 0 || m_file->Seek(0, SEEK_SET) != 0) {
    error = "cannot read the file";
    return false;
  }
  unsigned char header[12];
  if (!ReadExactly(*m_file, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  long position = 12;
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    if (!ReadExactly(*m_file, chunk, 8)) {
      error = haveFormat ? "no data chunk" : "no format chunk";
      return false;
    }
    position += 8;
    const uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (haveFormat) {
        error = "second format chunk";
        return false;
      }
      if (!ReadFormat(size, error)) return false;
      haveFormat = true;
    }
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data before the format chunk";
        return false;
      }
      const long held = fileSize - position;
      // A size reaching beyond the end of the file is cut to what is there: 1003 bytes held at 4
      // bytes a frame give 250 frames, the last 3 bytes left out.
      const uint64_t bytes = size < static_cast<uint64_t>(held) ? size : static_cast<uint64_t>(held);
      m_nFrames = static_cast<uint32_t>(bytes / static_cast<uint64_t>(m_nFrameBytes));
      m_nFramesLeft = m_nFrames;
      if (m_nFrames == 0) {
        error = "no samples";
        return false;
      }
      return true;
    }
    {
      // Seeks are absolute: a relative one would count from behind the read-ahead.
      const long next = position + static_cast<long>(size) + static_cast<long>(size & 1);
      // Chunks are padded to an even length: 5 bytes of content starting at 20 put the next header
      // at 26.
      if (next > fileSize || m_file->Seek(static_cast<int>(next), SEEK_SET) != next) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return false;
      }
      position = next;
    }
  }
}

int WaveFile::ReadFrames(char* buffer, int maxFrames) {
  if (!m_file || maxFrames <= 0 || m_nFramesLeft == 0) return 0;
  const uint32_t frames = m_nFramesLeft < static_cast<uint32_t>(maxFrames) ? m_nFramesLeft : maxFrames;
  const int got = m_file->Read(buffer, static_cast<int>(frames) * m_nFrameBytes);
  if (got <= 0) {
    m_nFramesLeft = 0;
    return 0;
  }
  const int whole = got / m_nFrameBytes;
  // Fewer whole frames than asked for means the file ended early, so the count drops to 0 and
  // later calls return 0; a partial frame at the end is not counted.
  m_nFramesLeft = whole < static_cast<int>(frames) ? 0 : m_nFramesLeft - frames;
  return whole;
}
