/*
 * Plays generated wave files and beeps through ALSA devices defined in a configuration text, whose
 * file plugin writes the raw samples to out.raw in the test's folder, so the output can be
 * compared without a sound card. WatchedPlayer turns the player's hooks, which run on the player's
 * thread, into records under a mutex that the test waits on. A test therefore asks for a file,
 * waits for its end, and only then reads the output or counts log lines. The player holds a bare
 * pointer to the fixture's log, so it has to be destroyed before the log is.
 */
#include "AlsaSoundPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kelvo_Log.h"
#include "LogFolderTestSupport.h"
#include "TempFolderTestSupport.h"
#include "WaveTestSupport.h"

namespace {

// Tells the test when each file request is done; may start a second file
// from inside the first one's stream.
class WatchedPlayer : public AlsaSoundPlayer {
 public:
  using AlsaSoundPlayer::AlsaSoundPlayer;
  using AlsaSoundPlayer::StopThread;
  // The hooks below use this object's members from the player's thread.
  ~WatchedPlayer() override { StopThread(); }
  // One record for each file that ended; played is false when it was stopped early or could not be
  // played.
  struct Ended {
    std::string path;
    bool played;
  };
  // Set it before the first PlaySoundFile: the test writes it without the lock, while the player's
  // thread takes it under m_mutex.
  std::string interruptWith;  // played after the first block of the next file

  // Waits until at least count files have ended, but 20 seconds at most, and then returns a copy
  // of whatever is there. The list can be shorter than asked, so callers check its size. A count
  // of 0 returns at once.
  std::vector<Ended> WaitForEnds(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_ends.size() >= count; });
    return m_ends;
  }
  int Blocks() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nBlocks;
  }
  // False means that 20 seconds went by without that many blocks. The count runs over all files of
  // this player.
  bool WaitForBlocks(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_nBlocks >= count; });
  }

 protected:
  // The swap empties interruptWith, so the second file is asked for just once. The lock ends with
  // the inner block, so the call back into the player is not made while m_mutex is held.
  void OnBlockWritten() override {
    std::string next;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_nBlocks;
      next.swap(interruptWith);
    }
    m_changed.notify_all();
    if (!next.empty()) PlaySoundFile(next.c_str());
  }
  // Stores the end before it notifies, both under the lock, so a woken WaitForEnds sees the new
  // record.
  void OnFileEnded(const std::string& path, bool played) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ends.push_back({path, played});
    m_changed.notify_all();
  }

 private:
  // Guards m_ends and m_nBlocks, which the player's thread writes and the test's thread reads, and
  // the taking of interruptWith.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Ended> m_ends;
  int m_nBlocks = 0;
};

class AlsaSoundPlayerTest : public TempFolderTest {
 protected:
  // The base comes first because the log goes into the test's folder. Level 4 lets ALSA's own
  // messages into the log, which one test looks for. TearDown goes the other way round and closes
  // the log before the base cleans up.
  void SetUp() override {
    TempFolderTest::SetUp();
    m_log = std::make_unique<Kelvo_Log>();
    m_log->Init("sound", 4);
    m_log->SetMainDir(At("log_files").c_str());
  }
  void TearDown() override {
    m_log.reset();
    TempFolderTest::TearDown();
  }
  // A device "out" that writes the raw samples into out.raw, through a
  // converter to 16-bit samples when convert is set.
  std::string FileDevice(bool convert = false) const {
    // The null slave swallows the samples after the file plugin has copied them, so no hardware is
    // needed and playing is not held to real time. This device converts nothing.
    const std::string file = "pcm.out { type file slave.pcm { type null } file \"" + At("out.raw") + "\" format raw }";
    if (!convert) return file;
    // The plug layer takes any format it can convert and passes 16-bit little-endian samples on to
    // the raw file device.
    return "pcm.raw { type file slave.pcm { type null } file \"" + At("out.raw") +
           "\" format raw } pcm.out { type plug slave { pcm raw format S16_LE } }";
  }
  std::string Output() const {
    std::ifstream in(At("out.raw"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts over the whole log folder. The log lives as long as the test, so the counts add up from
  // one sound to the next.
  int LogCount(const std::string& text) const { return CountOccurrences(ReadLogFolder(At("log_files")), text); }
  // Plays one file to its end on a fresh player; whether it played.
  bool PlayOne(const std::string& relative, bool convert = false) {
    // The request is expected to be accepted even for a missing or broken file; the failure shows
    // only in the record of its end. The player is destroyed on return, so its thread has stopped
    // before the caller reads the output.
    WatchedPlayer player(m_log.get(), "out", FileDevice(convert).c_str());
    EXPECT_TRUE(player.PlaySoundFile(At(relative).c_str()));
    const auto ends = player.WaitForEnds(1);
    return !ends.empty() && ends[0].played;
  }
  std::unique_ptr<Kelvo_Log> m_log;
};

// Pseudo-random but repeatable: the same seed gives the same bytes, and different seeds tell two
// files apart. Each value is two little-endian bytes, so 5000 stereo frames make 20000 bytes.
std::string Samples16(int frames, int channels, int seed) {
  std::string out;
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (int i = 0; i < frames * channels; ++i) {
    state = state * 1103515245u + 12345u;
    PutLe(out, (state >> 8) & 0xFFFF, 2);
  }
  return out;
}

// Takes the bytes in the machine's own order, which matches the little-endian output on a
// little-endian host. An odd last byte is left out.
std::vector<int16_t> AsShorts(const std::string& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

TEST_F(AlsaSoundPlayerTest, BeepIsA750HzSineOf250Milliseconds) {
  AlsaSoundPlayer player(m_log.get(), "out", FileDevice().c_str());
  // Beep returns only when the sound is out: the samples are read right after it, with no wait.
  ASSERT_TRUE(player.Beep(750, 250));
  const std::vector<int16_t> samples = AsShorts(Output());
  // A quarter of the rate is 250 milliseconds with one sample per frame, so the beep is mono.
  ASSERT_EQ(samples.size(), AlsaSoundPlayer::kBeepRate / 4);
  // Counts changes of sign, with zero taken as positive. 750 Hz for 0.25 seconds is 187.5 periods,
  // hence 375; the margin of 2 is for the first and last samples.
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  // Two crossings per period: 750 periods a second for a quarter of a second.
  EXPECT_NEAR(crossings, 375, 2);
}

TEST_F(AlsaSoundPlayerTest, SixteenBitStereoComesOutByteForByte) {
  // The device has no converter here, so any change to the samples or a lost last block would
  // show.
  const std::string samples = Samples16(5000, 2, 7);
  Write("a.wav", WaveBytes(WaveFormat{}, samples));
  ASSERT_TRUE(PlayOne("a.wav"));
  EXPECT_EQ(Output(), samples);
}

TEST_F(AlsaSoundPlayerTest, OtherFormatsAreConvertedByAlsa) {
  struct Case {
    const char* name;
    WaveFormat format;
    std::string samples;
    std::vector<int16_t> expected;
  };
  std::string float32;
  // The bit pattern is copied, not the value converted. Full scale is 1.0, so 0.5 becomes 0.5 *
  // 32768 = 16384.
  for (float value : {0.5f, -0.5f, 0.0f, 0.25f}) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutLe(float32, bits, 4);
  }
  std::string packed24;
  // The mask keeps the low three bytes of the two's complement. -0x123456 is stored as 0xEDCBAA,
  // whose upper 16 bits are 0xEDCB, which is -0x1235: dropping the low byte rounds down.
  for (int32_t value : {0x123456, -0x123456, 0, 0x7FFFFF}) PutLe(packed24, static_cast<uint32_t>(value) & 0xFFFFFF, 3);
  std::string int32;
  for (int32_t value : {0x12345678, -0x12340000, 0, 0x40000000}) PutLe(int32, static_cast<uint32_t>(value), 4);
  WaveFormat mono;
  mono.channels = 1;
  // subTag matters only with tag 0xFFFE, the extensible header, where it carries the real format:
  // 1 for integer samples, 3 for float.
  auto with = [&](uint16_t tag, int bits, uint16_t subTag = 1) {
    WaveFormat format = mono;
    format.tag = tag;
    format.bits = bits;
    format.subTag = subTag;
    return format;
  };
  // 8-bit samples are unsigned around 0x80, so 0x00 becomes -128 * 256 = -32768 and 0xFF becomes
  // 127 * 256 = 32512. That text needs its explicit length because it starts with a zero byte.
  const std::vector<Case> cases = {
      {"8-bit", with(1, 8), std::string("\x00\x80\xFF\x40", 4), {-32768, 0, 32512, -16384}},
      {"24-bit", with(1, 24), packed24, {0x1234, -0x1235, 0, 0x7FFF}},
      {"32-bit", with(1, 32), int32, {0x1234, -0x1234, 0, 0x4000}},
      {"float", with(3, 32), float32, {16384, -16384, 0, 8192}},
      {"extensible 24-bit", with(0xFFFE, 24, 1), packed24, {0x1234, -0x1235, 0, 0x7FFF}},
      {"extensible float", with(0xFFFE, 32, 3), float32, {16384, -16384, 0, 8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("c.wav", WaveBytes(c.format, c.samples));
    ASSERT_TRUE(PlayOne("c.wav", true));
    const std::vector<int16_t> out = AsShorts(Output());
    // The size must match this case alone, so out.raw may not keep samples of the case before.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1) << i;
  }
}

TEST_F(AlsaSoundPlayerTest, ANewFileStopsTheOnePlaying) {
  Write("long.wav", WaveBytes(WaveFormat{}, Samples16(44100 * 3, 2, 1)));
  const std::string second = Samples16(3000, 2, 2);
  Write("second.wav", WaveBytes(WaveFormat{}, second));
  WatchedPlayer player(m_log.get(), "out", FileDevice().c_str());
  // The second request comes from inside the first file's stream, right after its first block. A
  // timed request could come too late, since this device takes three seconds of sound in far less
  // time.
  player.interruptWith = At("second.wav");
  ASSERT_TRUE(player.PlaySoundFile(At("long.wav").c_str()));
  const auto ends = player.WaitForEnds(2);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].path, At("long.wav"));
  EXPECT_FALSE(ends[0].played);
  EXPECT_TRUE(ends[1].played);
  // The long file got one block out before it stopped; the second one whole.
  EXPECT_LT(player.Blocks(), 5);
  // The first file's block went into the same out.raw. It is gone because the file plugin empties
  // the file when the device is opened again for the second sound.
  EXPECT_EQ(Output(), second);
}

TEST_F(AlsaSoundPlayerTest, StoppingTellsTheFilesEndBeforeItReturnsAndRefusesNewOnes) {
  Write("long.wav", WaveBytes(WaveFormat{}, Samples16(44100 * 3, 2, 1)));
  WatchedPlayer player(m_log.get(), "out", FileDevice().c_str());
  ASSERT_TRUE(player.PlaySoundFile(At("long.wav").c_str()));
  // Makes sure the file has really started, so that the stop meets a running stream and not a
  // request still waiting.
  ASSERT_TRUE(player.WaitForBlocks(1));
  player.StopThread();
  // The end (stopped, or played to its end on a device that takes the samples
  // faster than they sound) was told before the stop returned: nothing is
  // waited for here.
  const auto ends = player.WaitForEnds(0);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].path, At("long.wav"));
  // After a stop, requests are refused at once and no end is told for them, so the count below
  // stays at 1.
  EXPECT_FALSE(player.PlaySoundFile(At("long.wav").c_str()));
  // A second stop must do no harm: the destructor calls StopThread once more.
  player.StopThread();
  EXPECT_EQ(player.WaitForEnds(0).size(), 1u);
}

TEST_F(AlsaSoundPlayerTest, BrokenFilesAreLoggedAndNothingIsPlayed) {
  const std::string samples = Samples16(100, 2, 3);
  WaveFormat adpcm;
  adpcm.tag = 2;
  WaveFormat twelveBits;
  twelveBits.bits = 12;
  WaveFormat noChannels;
  noChannels.channels = 0;
  WaveFormat noRate;
  noRate.rate = 0;
  WaveFormat badAlign;
  // 16-bit stereo needs 4 bytes a frame, so 3 contradicts the other fields.
  badAlign.blockAlign = 3;
  WaveFormat shortFormat;
  // The basic format fields take 16 bytes, so 12 cuts them short.
  shortFormat.formatSize = 12;
  WaveFormat shortExtensible;
  shortExtensible.tag = 0xFFFE;
  // An extensible header needs 40 bytes; with 18 the sub-format is not there to be read.
  shortExtensible.formatSize = 18;
  WaveFormat float64;
  float64.tag = 3;
  float64.bits = 64;
  // The header cases overwrite one tag each: "RIFX" replaces the first four bytes, "AVI " the form
  // type at offset 8. The cut format chunk keeps its 8-byte chunk header and only 6 bytes of its
  // body.
  const struct {
    const char* name;
    std::string bytes;  // not written when "missing"
  } cases[] = {
      {"missing", ""},
      {"empty", ""},
      {"not RIFF", "RIFX" + WaveBytes(WaveFormat{}, samples).substr(4)},
      {"not WAVE", WaveBytes(WaveFormat{}, samples).replace(8, 4, "AVI ")},
      {"header only", RiffWave("")},
      {"no format chunk", RiffWave(DataChunk(samples))},
      {"data before format", RiffWave(DataChunk(samples) + FormatChunk(WaveFormat{}))},
      {"no data chunk", RiffWave(FormatChunk(WaveFormat{}))},
      {"empty data chunk", RiffWave(FormatChunk(WaveFormat{}) + DataChunk(""))},
      {"format cut short", RiffWave(FormatChunk(WaveFormat{}).substr(0, 14))},
      {"format too short", WaveBytes(shortFormat, samples)},
      {"extensible too short", WaveBytes(shortExtensible, samples)},
      {"ADPCM", WaveBytes(adpcm, samples)},
      {"12 bits", WaveBytes(twelveBits, samples)},
      {"64-bit float", WaveBytes(float64, samples)},
      {"no channels", WaveBytes(noChannels, samples)},
      {"rate 0", WaveBytes(noRate, samples)},
      {"block size off", WaveBytes(badAlign, samples)},
      {"odd chunk past the end", RiffWave(FormatChunk(WaveFormat{}) + "LIST\xff\x00\x00\x00")},
  };
  int expectedLines = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) == "missing" ? "nothing-here.wav" : "broken.wav";
    if (name == "broken.wav") Write(name, c.bytes);
    EXPECT_FALSE(PlayOne(name));
    // Not even an empty file may exist: a broken wave has to be refused before the device is
    // opened.
    EXPECT_FALSE(std::filesystem::exists(At("out.raw")));
    // One new line for each case, no more and no fewer; the total grows because the log is kept
    // for the whole test.
    EXPECT_EQ(LogCount("not played"), ++expectedLines);
  }
}

TEST_F(AlsaSoundPlayerTest, AnOverlongDataChunkPlaysWhatIsThere) {
  const std::string samples = Samples16(100, 2, 4);
  WaveFormat format;
  // The header claims 1000000 bytes while 401 follow: 100 frames of 4 bytes and one odd byte,
  // which must not reach the device.
  format.dataSize = 1000000;
  // A trailing odd byte is not a whole frame.
  Write("long.wav", WaveBytes(format, samples + "x"));
  ASSERT_TRUE(PlayOne("long.wav"));
  EXPECT_EQ(Output(), samples);
}

TEST_F(AlsaSoundPlayerTest, AChineseFileNamePlays) {
  const std::string samples = Samples16(200, 2, 5);
  Write("提示音.wav", WaveBytes(WaveFormat{}, samples));  // UTF-8 on the disk
  WatchedPlayer player(m_log.get(), "out", FileDevice().c_str());
  // The three characters are six bytes in GBK and nine in UTF-8, so the file is found only if the
  // player converts the path.
  ASSERT_TRUE(player.PlaySoundFile((root_ + "/\xCC\xE1\xCA\xBE\xD2\xF4.wav").c_str()));  // GBK inside
  const auto ends = player.WaitForEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].played);
  EXPECT_EQ(Output(), samples);
}

// Captures what is written to the standard error while it lives.
class StderrCapture {
 public:
  // Redirects descriptor 2 itself, not just a C++ stream, so that what the ALSA library prints is
  // caught too. The flush sends text already buffered to the old target first.
  explicit StderrCapture(const std::string& file) : m_file(file) {
    std::fflush(stderr);
    m_saved = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 2 now refers to the file by itself, so the extra one can be closed.
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  // Puts the old standard error back once and returns what was caught. The flush has to come
  // before the switch, or buffered text would miss the file. With m_saved at -1 a later call, such
  // as the destructor's, only reads the file again.
  std::string Restore() {
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
    }
    std::ifstream in(m_file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_file;
  int m_saved = -1;
};

TEST_F(AlsaSoundPlayerTest, AnUnknownDeviceSkipsSoundsWithOneLogLineAndNothingOnStderr) {
  Write("a.wav", WaveBytes(WaveFormat{}, Samples16(100, 2, 6)));
  StderrCapture capture(At("stderr.txt"));
  {
    // The block destroys the player before the capture is read, so anything printed while it shuts
    // down is caught as well.
    WatchedPlayer player(m_log.get(), "kelvo-no-such-device");
    EXPECT_FALSE(player.Beep(750, 250));
    EXPECT_FALSE(player.Beep(750, 250));
    player.PlaySoundFile(At("a.wav").c_str());
    player.PlaySoundFile(At("a.wav").c_str());
    EXPECT_FALSE(player.WaitForEnds(1).at(0).played);
  }
  EXPECT_EQ(capture.Restore(), "");
  // Beeps and files share one warning: repeated failures with no sound played in between add no
  // second line.
  EXPECT_EQ(LogCount("<Warn> sound device"), 1);
  EXPECT_GE(LogCount("ALSA"), 1);  // ALSA's own complaint, at level 4
}

TEST_F(AlsaSoundPlayerTest, AFailureIsLoggedAgainOnlyAfterASoundHasPlayed) {
  // A device of integer samples only: float files fail to open it, the beep plays.
  const std::string config = "pcm.out { type linear slave { pcm { type file slave.pcm { type null } file \"" +
                             At("out.raw") + "\" format raw } format S16_LE } }";
  // The linear plugin converts between integer formats only, so the device cannot be opened for
  // float samples.
  WaveFormat floats;
  floats.tag = 3;
  floats.bits = 32;
  Write("float.wav", WaveBytes(floats, std::string(64, '\0')));
  StderrCapture capture(At("stderr.txt"));
  WatchedPlayer player(m_log.get(), "out", config.c_str());
  // Takes the total number of ends so far, not the number for this call. The assertion leaves only
  // the lambda, not the test.
  auto playFloat = [&](size_t ends) {
    player.PlaySoundFile(At("float.wav").c_str());
    const auto done = player.WaitForEnds(ends);
    ASSERT_EQ(done.size(), ends);
    EXPECT_FALSE(done.back().played);
  };
  playFloat(1);
  playFloat(2);
  EXPECT_EQ(LogCount("<Warn> sound device"), 1);
  // A beep that plays makes the next failure worth logging again. It tells no file end, so the
  // count goes on from 2 to 3.
  EXPECT_TRUE(player.Beep(750, 10));
  playFloat(3);
  EXPECT_EQ(LogCount("<Warn> sound device"), 2);
  EXPECT_EQ(capture.Restore(), "");
}

}  // namespace
