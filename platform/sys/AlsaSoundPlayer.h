#pragma once
// Sounds through alsa-lib. Files stream from the player's own thread (a new
// file stops the one playing); a beep is a sine written from the caller's
// thread. The device is opened non-blocking for each sound: a missing or busy
// device skips the sound with one log line, and no further line until a sound
// has played again. ALSA's own messages go to the log at level 4, not stderr.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "SoundPlayer.h"

class Kelvo_Log;
class WaveFile;
struct _snd_config;
struct _snd_pcm;

class AlsaSoundPlayer : public SoundPlayer {
 public:
  // device: an ALSA pcm name. configText, when given, is the only ALSA
  // configuration the device is looked up in (tests name a file plugin
  // there). The log is borrowed and may be null.
  explicit AlsaSoundPlayer(Kelvo_Log* log, const char* device = "default", const char* configText = nullptr);
  // Stops the sound playing and the thread.
  ~AlsaSoundPlayer() override;
  AlsaSoundPlayer(const AlsaSoundPlayer&) = delete;
  AlsaSoundPlayer& operator=(const AlsaSoundPlayer&) = delete;

  bool PlaySoundFile(const char* path) override;
  bool Beep(int hz, int ms) override;

  // The rate of the generated tone.
  static constexpr uint32_t kBeepRate = 48000;

 protected:
  // Stops the sound playing and the thread; once it returns no hook runs again
  // and file requests are refused. A class that overrides the hooks calls it
  // first in its own destructor: the hooks run on the player's thread, which
  // must not reach members already destroyed. Safe to call more than once.
  void StopThread();

  // After each block of samples handed to the device (the player's thread for
  // files, the caller's for a beep).
  virtual void OnBlockWritten() {}
  // When a file request is done: played to its end, or not (stopped, broken,
  // no device). The player's thread.
  virtual void OnFileEnded(const std::string& path, bool played) {
    (void)path;
    (void)played;
  }

 private:
  enum class Outcome { kPlayed, kInterrupted, kFailed };
  struct Source;

  void Run();
  void PlayFile(const std::string& path, uint64_t generation);
  bool PlayFileOnce(const std::string& path, uint64_t generation);
  _snd_pcm* OpenDevice(int format, int channels, uint32_t rate);
  Outcome Stream(_snd_pcm* pcm, Source& source, uint32_t rate, uint64_t generation);
  bool Interrupted(uint64_t generation) const;
  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  Kelvo_Log* m_pLog;
  std::string m_strDevice;
  _snd_config* m_pConfig = nullptr;  // owned; null: ALSA's own configuration
  std::mutex m_openMutex;             // opens with the player's configuration one at a time
  std::atomic<bool> m_bFailureLogged{false};

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::string m_strPending;
  bool m_bPending = false;
  bool m_bStop = false;
  std::atomic<bool> m_bStopping{false};
  std::atomic<uint64_t> m_nGeneration{0};  // bumped by each file request
  static constexpr uint64_t kNoGeneration = UINT64_MAX;  // a sound no file request interrupts
  std::thread m_thread;
};
