/*
 * Plays wave files on a worker thread and sine tones on the calling thread, both through one
 * streaming loop that pulls blocks from a Source. A file request stores its path under m_mutex,
 * bumps the generation and wakes Run, which opens the device, streams the file and closes the
 * device again. The loop compares the generation a sound started with to the current one between
 * writes and while draining, so a newer request ends the older sound. The destructor joins the
 * thread before it frees the configuration used to open the device.
 */
#include "AlsaSoundPlayer.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "Kelvo_Log.h"
#include "WaveFile.h"

namespace {

constexpr int kBlockFrames = 2048;
constexpr int kWriteWaitMs = 200;
constexpr unsigned kLatencyUs = 100000;

// ALSA reports through one process-wide handler; it goes to the log of the
// newest player that has one.
std::atomic<Kelvo_Log*> g_alsaLog{nullptr};

void AlsaErrorHandler(const char* file, int line, const char* function, int err, const char* format, ...) {
  Kelvo_Log* log = g_alsaLog.load();
  // Messages are dropped while no player with a log exists.
  if (log == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log->Trace(4, "<Debug> ALSA %s:%d (%s) %s%s%s", file != nullptr ? file : "", line, function != nullptr ? function : "",
             text, err != 0 ? ": " : "", err != 0 ? snd_strerror(err) : "");
}

snd_pcm_format_t AlsaFormat(WaveFile::SampleKind kind) {
  switch (kind) {
    case WaveFile::kUnsigned8:
      return SND_PCM_FORMAT_U8;
    case WaveFile::kSigned16:
      return SND_PCM_FORMAT_S16_LE;
    case WaveFile::kSigned24Packed:
      return SND_PCM_FORMAT_S24_3LE;
    case WaveFile::kSigned32:
      return SND_PCM_FORMAT_S32_LE;
    case WaveFile::kFloat32:
      return SND_PCM_FORMAT_FLOAT_LE;
  }
  // Reached only by a value outside the cases above.
  return SND_PCM_FORMAT_S16_LE;
}

}  // namespace

// Where the samples of one sound come from, a block at a time.
struct AlsaSoundPlayer::Source {
  virtual ~Source() = default;
  // The block is resized by the source, so one buffer serves the whole sound.
  virtual int Next(std::vector<char>& block) = 0;  // frames in block, 0 at the end
  int frameBytes = 0;
  // Total length, from which Stream derives its time limit, so it must be set before streaming
  // starts.
  uint64_t frames = 0;
};

AlsaSoundPlayer::AlsaSoundPlayer(Kelvo_Log* log, const char* device, const char* configText)
    : m_pLog(log), m_strDevice(device != nullptr && *device != '\0' ? device : "default") {
  snd_lib_error_set_handler(&AlsaErrorHandler);
  if (log != nullptr) g_alsaLog.store(log);
  if (configText != nullptr) {
    snd_config_t* top = nullptr;
    snd_input_t* input = nullptr;
    if (snd_config_top(&top) == 0 && snd_input_buffer_open(&input, configText, std::strlen(configText)) == 0) {
      const int loaded = snd_config_load(top, input);
      // A text that fails to load is only logged: m_pConfig is still set, and devices are looked
      // up in whatever the tree then holds.
      if (loaded < 0) Log(2, "<Warn> sound configuration not read: %s", snd_strerror(loaded));
    }
    if (input != nullptr) snd_input_close(input);
    m_pConfig = top;
  }
  // Started last, because Run may open the device at once and needs the configuration in place.
  m_thread = std::thread(&AlsaSoundPlayer::Run, this);
}

AlsaSoundPlayer::~AlsaSoundPlayer() {
  StopThread();
  if (m_pConfig != nullptr) snd_config_delete(m_pConfig);
  Kelvo_Log* mine = m_pLog;
  // Clears the handler's log only if it is still this player's; a newer player's log stays.
  if (mine != nullptr) g_alsaLog.compare_exchange_strong(mine, nullptr);
}

void AlsaSoundPlayer::StopThread() {
  {
    // Setting the flags under the mutex keeps a waiter from missing the wake between testing its
    // condition and going to sleep. m_bStopping is the atomic twin that Interrupted can read
    // without the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
    m_bStopping = true;
  }
  m_wake.notify_all();
  // A second call finds the thread no longer joinable, and a call from the player's own thread
  // must not join itself.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void AlsaSoundPlayer::Log(int level, const char* format, ...) {
  if (m_pLog == nullptr) return;
  va_list args;
  va_start(args, format);
  m_pLog->print(level, format, args);
  va_end(args);
}

bool AlsaSoundPlayer::PlaySoundFile(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStop) return false;
    // There is one slot, not a queue: a request made before the thread picks up the last one
    // replaces it, and the replaced file gets no OnFileEnded.
    m_strPending = path;
    m_bPending = true;
    ++m_nGeneration;
  }
  m_wake.notify_all();
  return true;
}

bool AlsaSoundPlayer::Interrupted(uint64_t generation) const {
  return m_bStopping.load() || (generation != kNoGeneration && m_nGeneration.load() != generation);
}

void AlsaSoundPlayer::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_bStop || m_bPending; });
    if (m_bStop) return;
    const std::string path = std::move(m_strPending);
    m_bPending = false;
    // Read under the same lock that took the path, so the number belongs to this very request. A
    // request arriving after the unlock raises it and interrupts the playback.
    const uint64_t generation = m_nGeneration.load();
    // Released while playing, so that PlaySoundFile can post a new request and Stream can lock the
    // mutex itself.
    lock.unlock();
    PlayFile(path, generation);
    lock.lock();
  }
}

snd_pcm_t* AlsaSoundPlayer::OpenDevice(int format, int channels, uint32_t rate) {
  snd_pcm_t* pcm = nullptr;
  int result;
  {
    std::lock_guard<std::mutex> lock(m_openMutex);
    result = m_pConfig != nullptr ? snd_pcm_open_lconf(&pcm, m_strDevice.c_str(), SND_PCM_STREAM_PLAYBACK,
                                                       SND_PCM_NONBLOCK, m_pConfig)
                                  : snd_pcm_open(&pcm, m_strDevice.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  }
  if (result >= 0) {
    // The 1 lets ALSA resample when the device lacks the rate. On failure the handle is closed
    // here, so the caller gets either a configured device or null.
    result = snd_pcm_set_params(pcm, static_cast<snd_pcm_format_t>(format), SND_PCM_ACCESS_RW_INTERLEAVED,
                                static_cast<unsigned>(channels), rate, 1, kLatencyUs);
    if (result < 0) {
      snd_pcm_close(pcm);
      pcm = nullptr;
    }
  }
  if (result < 0) {
    // The exchange lets only the first failure log; a sound played to its end clears the flag
    // again.
    if (!m_bFailureLogged.exchange(true))
      Log(2, "<Warn> sound device [%s] not available, sound skipped: %s", m_strDevice.c_str(), snd_strerror(result));
    return nullptr;
  }
  return pcm;
}

AlsaSoundPlayer::Outcome AlsaSoundPlayer::Stream(snd_pcm_t* pcm, Source& source, uint32_t rate,
                                                 uint64_t generation) {
  using Clock = std::chrono::steady_clock;
  // A device that stops taking samples must not hold the thread: the sound
  // gets its own length and one second more.
  const auto deadline = Clock::now() + std::chrono::milliseconds(source.frames * 1000 / rate + 1000);
  std::vector<char> block;
  for (;;) {
    const int frames = source.Next(block);
    if (frames <= 0) break;
    const char* at = block.data();
    snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(frames);
    while (left > 0) {
      if (Interrupted(generation)) return Outcome::kInterrupted;
      if (Clock::now() > deadline) return Outcome::kFailed;
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, at, left);
      // The device buffer is full. The wait is bounded by kWriteWaitMs, so an interruption or the
      // deadline is noticed within about 200 ms even if the device never becomes ready.
      if (written == -EAGAIN) {
        snd_pcm_wait(pcm, kWriteWaitMs);
        continue;
      }
      if (written < 0) {
        // Recovers from an underrun or a suspend, after which the same samples are offered again
        // because neither at nor left has moved.
        written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        if (written < 0) return Outcome::kFailed;
        continue;
      }
      // A write may take fewer frames than offered; ALSA counts frames while the pointer moves in
      // bytes.
      at += written * source.frameBytes;
      left -= static_cast<snd_pcm_uframes_t>(written);
    }
    OnBlockWritten();
  }
  // A sound shorter than the start threshold has not started yet.
  if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
  // Everything is written but still sounding, so wait until the device has played what it holds.
  for (;;) {
    snd_pcm_sframes_t delay = 0;
    // A device that has left the running state, for example by running dry after the last sample,
    // counts as played out.
    if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
      return Outcome::kPlayed;
    if (Clock::now() > deadline) return Outcome::kFailed;
    // With 4800 frames left at 48000 Hz this is 101 ms; the added 1 keeps a short remainder from
    // rounding to a zero wait. Longer waits are cut to 200 ms and the delay is read again.
    long waitMs = static_cast<long>(delay * 1000 / rate) + 1;
    if (waitMs > kWriteWaitMs) waitMs = kWriteWaitMs;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waiting on m_wake instead of sleeping lets a new request or the stop end the sound at once.
    if (m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return Interrupted(generation); }))
      return Outcome::kInterrupted;
  }
}

void AlsaSoundPlayer::PlayFile(const std::string& path, uint64_t generation) {
  const bool played = PlayFileOnce(path, generation);
  // Called for every outcome, including a file that did not open.
  OnFileEnded(path, played);
}

bool AlsaSoundPlayer::PlayFileOnce(const std::string& path, uint64_t generation) {
  struct FileSource : Source {
    WaveFile wave;
    int Next(std::vector<char>& block) override {
      block.resize(static_cast<size_t>(kBlockFrames) * frameBytes);
      return wave.ReadFrames(block.data(), kBlockFrames);
    }
  } source;
  std::string error;
  if (!source.wave.Open(path.c_str(), error)) {
    Log(2, "<Warn> sound file [%s] not played: %s", path.c_str(), error.c_str());
    return false;
  }
  source.frameBytes = source.wave.GetFrameBytes();
  source.frames = source.wave.GetFrameCount();
  snd_pcm_t* pcm = OpenDevice(AlsaFormat(source.wave.GetSampleKind()), source.wave.GetChannels(),
                              source.wave.GetRate());
  if (pcm == nullptr) return false;
  const Outcome outcome = Stream(pcm, source, source.wave.GetRate(), generation);
  // Drop discards the samples still queued, so an interrupted sound falls silent at once.
  if (outcome != Outcome::kPlayed) snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
  if (outcome == Outcome::kFailed) Log(2, "<Warn> sound file [%s] abandoned: the device stopped taking it", path.c_str());
  if (outcome != Outcome::kPlayed) return false;
  m_bFailureLogged = false;
  return true;
}

bool AlsaSoundPlayer::Beep(int hz, int ms) {
  if (hz <= 0 || ms <= 0) return false;
  struct ToneSource : Source {
    double step = 0;
    uint64_t done = 0;
    int Next(std::vector<char>& block) override {
      // The last block is shorter: a 100 ms beep has 4800 frames, given as 2048, 2048 and 704,
      // then 0 for the end.
      const uint64_t count = frames - done < kBlockFrames ? frames - done : kBlockFrames;
      block.resize(count * sizeof(int16_t));
      auto* samples = reinterpret_cast<int16_t*>(block.data());
      // done runs on across blocks, so the sine continues without a jump in phase at block
      // borders.
      for (uint64_t i = 0; i < count; ++i, ++done)
        samples[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(step * static_cast<double>(done))));
      return static_cast<int>(count);
    }
  } source;
  source.frameBytes = sizeof(int16_t);
  source.frames = static_cast<uint64_t>(kBeepRate) * static_cast<uint64_t>(ms) / 1000;
  // Phase advance per sample in radians; 1000 Hz at 48000 samples a second gives one full turn
  // every 48 samples.
  source.step = 2.0 * M_PI * hz / kBeepRate;
  snd_pcm_t* pcm = OpenDevice(SND_PCM_FORMAT_S16_LE, 1, kBeepRate);
  if (pcm == nullptr) return false;
  // A file request does not cut a beep short; only the player's end does.
  const Outcome outcome = Stream(pcm, source, kBeepRate, kNoGeneration);
  if (outcome != Outcome::kPlayed) snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
  if (outcome == Outcome::kPlayed) m_bFailureLogged = false;
  return outcome == Outcome::kPlayed;
}
