#pragma once
// A RIFF/WAVE file opened for streaming its samples: PCM of 8, 16, 24 or 32
// bits, 32-bit float, and their extensible form, any channel count and rate.
// A data chunk longer than the file gives what the file holds (whole frames).
#include <cstdint>
#include <memory>
#include <string>

class Kelvo_FileStream;

class WaveFile {
 public:
  enum SampleKind { kUnsigned8, kSigned16, kSigned24Packed, kSigned32, kFloat32 };

  WaveFile();
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // GBK path, opened through the base library's file layer. False with the
  // reason in error when the file is missing, unsupported or broken.
  bool Open(const char* path, std::string& error);
  // Up to maxFrames whole frames into buffer; the frames read, 0 at the end.
  int ReadFrames(char* buffer, int maxFrames);

  SampleKind GetSampleKind() const { return m_kind; }
  int GetChannels() const { return m_nChannels; }
  uint32_t GetRate() const { return m_nRate; }
  int GetFrameBytes() const { return m_nFrameBytes; }
  uint32_t GetFrameCount() const { return m_nFrames; }

 private:
  bool ReadFormat(uint32_t size, std::string& error);

  std::unique_ptr<Kelvo_FileStream> m_file;
  SampleKind m_kind = kSigned16;
  int m_nChannels = 0;
  uint32_t m_nRate = 0;
  int m_nFrameBytes = 0;
  uint32_t m_nFrames = 0;
  uint32_t m_nFramesLeft = 0;
};
