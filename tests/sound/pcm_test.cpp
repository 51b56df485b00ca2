/*
 * Checks how pcm turns a synthesiser's mono float samples into 16-bit stereo frames of four bytes,
 * low byte first. The tests write the chip registers directly, call Read, and compare the bytes
 * with numbers worked out by hand or with a twin synthesiser rendered without pcm. State carries
 * over from one Read to the next: the fade gain, the high-pass filter and the sound program's
 * clock, so the order of the reads matters in the tests that make several.
 */
#include "app/pcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {
namespace {

std::unique_ptr<sound::Synth> blank() { return sound::NewSynth({}, 48000); }

// Setting the six low mixer bits turns off tone and noise on all three channels of both chips,
// which leaves a steady level set by amp alone. A change of amp is therefore one clean step in the
// signal.
void loud(sound::Synth& s, uint8_t amp) {
  for (int chip = 0; chip < 2; chip++) {
    s.seq->AY[size_t(chip)][sound::regMixer] = 0x3F;
    s.seq->AY[size_t(chip)][sound::regAmp(0)] = s.seq->AY[size_t(chip)][sound::regAmp(1)] = s.seq->AY[size_t(chip)][sound::regAmp(2)] = amp;
  }
}

// Every frame at full level is the rendered sample times the volume and
// 32767, truncated, in both channels: over a fade-in and the level after it,
// at several volumes.
TEST(PCM, FramesFollowTheRuleAtEveryVolume) {
  for (float volume : {1.0f, 0.81f, 0.25f, 0.0f}) {
    // Twins with the same registers: one is read through pcm, the other rendered directly as the
    // reference. Both must render the same number of samples, or the comparison drifts apart.
    auto heard = blank(), alone = blank();
    loud(*heard, 9);
    loud(*alone, 9);
    // Clearing mixer bit 0 lets the tone of channel A through.
    for (sound::Synth* s : {heard.get(), alone.get()}) {  // a tone on channel A: samples that move
      s->seq->AY[0][sound::regMixer] = 0x3E;
      s->seq->AY[0][sound::regToneFineA] = 0x40;
    }
    pcm p{heard.get(), {}};
    p.Volume = volume;
    p.gain = 0.5f;  // halfway through a fade-in
    std::vector<uint8_t> b(4 * 2000);
    p.Read(b);
    std::vector<float> x(2000);
    alone->Render(x);
    float gain = 0.5f;
    for (size_t i = 0; i < x.size(); i++) {
      // The gain steps before it is applied, so frame 0 already has 0.5 + 1/fadeFrames. The float
      // operations must keep this order, because the bytes are compared exactly.
      gain = std::min(1.0f, gain + 1.0f / fadeFrames);
      // The int16_t cast drops the fraction; going on to uint16_t keeps the bit pattern, so that
      // the shift below splits negative values correctly.
      const auto u = static_cast<uint16_t>(static_cast<int16_t>(x[i] * gain * volume * 32767.0f));
      const std::vector<uint8_t> want{uint8_t(u), uint8_t(u >> 8), uint8_t(u), uint8_t(u >> 8)};
      ASSERT_EQ(std::vector<uint8_t>(b.begin() + 4 * long(i), b.begin() + 4 * long(i) + 4), want)
          << "volume " << volume << ", frame " << i;
    }
    EXPECT_EQ(p.gain, 1.0f);
    p.Read(b);  // wholly at full level
    x.assign(2000, 0);
    alone->Render(x);
    for (size_t i = 0; i < x.size(); i++) {
      const auto u = static_cast<uint16_t>(static_cast<int16_t>(x[i] * volume * 32767.0f));
      ASSERT_EQ(b[4 * i] | b[4 * i + 1] << 8, u) << "volume " << volume << ", frame " << i;
      ASSERT_EQ(b[4 * i + 2] | b[4 * i + 3] << 8, u) << "volume " << volume << ", frame " << i;
    }
  }
}

TEST(PCM, SilenceIsAllZeroBytes) {
  auto s = blank();
  pcm p{s.get(), {}};
  // The filler shows that silence is really written, not just skipped.
  std::vector<uint8_t> b(4000, 0xEE);
  EXPECT_EQ(p.Read(b), 4000u);
  for (uint8_t v : b) ASSERT_EQ(v, 0);
}

TEST(PCM, TenByteReadFillsTwoFramesAndLeavesTheRest) {
  auto s = blank();
  s->seq->AY[0][sound::regMixer] = 0x3F;
  s->seq->AY[0][sound::regAmp(0)] = 15;
  pcm p{s.get(), {}};
  std::vector<uint8_t> b(10, 0xAA);
  EXPECT_EQ(p.Read(b), 8u);
  // 0.4 × 32767 = 13106.8, truncated to 13106 = 0x3332; then 0.398 → 13041.
  EXPECT_EQ(b, (std::vector<uint8_t>{0x32, 0x33, 0x32, 0x33, 0xF1, 0x32, 0xF1, 0x32, 0xAA, 0xAA}));
}

TEST(PCM, MinusOneIsMinus32767InBothChannels) {
  auto s = blank();
  loud(*s, 15);
  pcm p{s.get(), {}};
  // Six channels at 0.4 add up to 2.4. After 400 frames of decay by 0.995 about 0.32 is left, so
  // dropping the level to 0 takes the signal to about -2.1, well past the clip.
  std::vector<uint8_t> b(4 * 400);
  p.Read(b);
  EXPECT_EQ(b[0], 0xFF);  // clipped at +1.0: 32767
  EXPECT_EQ(b[1], 0x7F);
  loud(*s, 0);  // the fall of 2.4 from about 0.33 clips at -1.0
  std::vector<uint8_t> n(4);
  p.Read(n);
  // -32767 is 0x8001, stored as 01 80. Scaling by 32767 means a clipped sample does not reach
  // -32768.
  EXPECT_EQ(n, (std::vector<uint8_t>{0x01, 0x80, 0x01, 0x80}));
}

TEST(PCM, NegativeSamplesTruncateTowardZero) {
  auto s = blank();
  s->seq->AY[0][sound::regMixer] = 0x3F;
  s->seq->AY[0][sound::regAmp(0)] = 15;
  pcm p{s.get(), {}};
  std::vector<uint8_t> b(4 * 100);
  p.Read(b);
  s->seq->AY[0][sound::regAmp(0)] = 0;
  std::vector<float> ref(1);
  // The next sample is 0.4·0.995^100 − 0.4, about −0.2421.
  const float v = float(0.4 * std::pow(0.995, 100) - 0.4);
  const int16_t want = int16_t(v * 32767.0f);
  ASSERT_LT(want, 0);
  std::vector<uint8_t> n(4);
  p.Read(n);
  EXPECT_EQ(int16_t(n[0] | (n[1] << 8)), want);
  EXPECT_GT(float(want), v * 32767.0f);  // rounded up, toward zero
}

// Adds the byte instead of storing it, so a command of 5 delivered twice would leave 10. The null
// entries are not needed as long as no sound time passes.
const sound::Program counter{
    nullptr,
    [](sound::Seq& s, uint8_t b) { s.AY[1][15] = uint8_t(s.AY[1][15] + b); },
    nullptr,
    nullptr,
};

TEST(PCM, ShortReadRendersNothingButHandsOverTheCommands) {
  auto s = blank();
  s->seq->prog = counter;
  pcm p{s.get(), {}};
  s->Command(5);
  // One byte short of a frame.
  std::vector<uint8_t> b(3, 0xAA);
  EXPECT_EQ(p.Read(b), 0u);
  EXPECT_EQ(b, (std::vector<uint8_t>(3, 0xAA)));
  EXPECT_EQ(s->seq->AY[1][15], 5);
  EXPECT_EQ(s->seq->Now, 0u);
}

// The cast restores the sign: bytes 01 80 give 0x8001, which is -32767.
int16_t left(const std::vector<uint8_t>& b, size_t frame) {
  return static_cast<int16_t>(b[4 * frame] | b[4 * frame + 1] << 8);
}

TEST(PCM, PauseFadesOutThenTheSynthesiserStandsStillAndResumeFadesIn) {
  auto s = blank();
  s->seq->AY[0][sound::regMixer] = 0x3F;  // a step to 0.4 that the high-pass then lets fall
  s->seq->AY[0][sound::regAmp(0)] = 15;
  pcm p{s.get(), {}};
  std::vector<uint8_t> b(4 * 800);
  // Set before the first read, so the fade starts at full gain on frame 0.
  p.Paused = true;
  p.Read(b);
  // A fade over fadeFrames: each sample within the falling envelope, silence after.
  int peak = 0;
  for (size_t i = 0; i < fadeFrames; i++) {
    int v = std::abs(left(b, i));
    peak = std::max(peak, v);
    // Frame i has a gain of 1 - (i + 1)/fadeFrames, which reaches 0 on the last frame of the fade.
    // The extra 1 allows for rounding.
    ASSERT_LE(v, static_cast<int>(32767.0 * (1.0 - static_cast<double>(i + 1) / fadeFrames)) + 1) << i;
  }
  // Unfaded, the first sample would be 13106, so a peak above 10000 rules out an abrupt cut.
  EXPECT_GT(peak, 10000) << "the fade starts from the sound, it does not cut it";
  for (size_t i = fadeFrames; i < 800; i++) ASSERT_EQ(left(b, i), 0) << i;
  // Paused, the sound program's clock stands still and nothing is rendered.
  const uint64_t now = s->seq->Now;
  // The filter state would keep decaying if samples were still rendered and thrown away, so it
  // must stay exactly equal over the paused reads.
  const double hp = s->hpY;
  for (int i = 0; i < 5; i++) {
    p.Read(b);
    for (size_t f = 0; f < 800; f++) ASSERT_EQ(left(b, f), 0);
  }
  EXPECT_EQ(s->seq->Now, now);
  EXPECT_EQ(s->hpY, hp);
  // Resumed, the sound comes back over fadeFrames, from silence.
  p.Paused = false;
  p.Read(b);
  EXPECT_GT(s->seq->Now, now);
  // The first frame back gets one gain step, 1/fadeFrames, so even a full-scale sample stays this
  // small.
  EXPECT_LE(std::abs(left(b, 0)), 32767 / static_cast<int>(fadeFrames) + 1);
  for (size_t i = 0; i < fadeFrames; i++) {
    ASSERT_LE(std::abs(left(b, i)), static_cast<int>(32767.0 * static_cast<double>(i + 1) / fadeFrames) + 1) << i;
  }
  EXPECT_EQ(p.gain, 1.0f);
}

TEST(PCM, BufferGrowsOnlyForALargerRead) {
  auto s = blank();
  pcm p{s.get(), {}};
  std::vector<uint8_t> big(4 * 960), small(4 * 100);
  p.Read(big);
  // 960 frames need 960 floats, one mono sample per frame. The same address after a smaller read
  // and another of the first size shows that the buffer was not allocated anew.
  const float* data = p.buf.data();
  EXPECT_GE(p.buf.capacity(), 960u);
  p.Read(small);
  p.Read(big);
  EXPECT_EQ(p.buf.data(), data);
}

}  // namespace
}  // namespace app
