#pragma once
// The terminal's two ways of making a sound. Paths are GBK.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the wave file and returns at once; a sound still playing stops.
  // False when the request could not even be queued (an empty path).
  virtual bool PlaySoundFile(const char* path) = 0;
  // A tone of hz for ms milliseconds; returns once it has played (or failed).
  virtual bool Beep(int hz, int ms) = 0;
};
