// A recording from outside, as --verify, --replay, F8 and the score server
// take one: any bytes decode or are refused with a reason; what decodes
// encodes to a file of the same recording; and its re-run, board and sound program,
// stays within a time budget whatever the file says (the fuzzer's hang limit
// is far above it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/assets.h"
#include "replay/format.h"
#include "replay/identity.h"
#include "replay/resim.h"

namespace {

const assets::ROMs& roms() {
  static auto loaded = assets::LoadMulti({KESTROVE_ROMSET});
  if (!loaded) {
    std::fprintf(stderr, "%s: %s\n", KESTROVE_ROMSET, loaded.error().Message().c_str());
    std::exit(1);
  }
  return **loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  replay::Decoded d = replay::Decode(bytes);
  if (!d) {
    if (d.error().Message().empty()) __builtin_trap();
    return 0;
  }
  const replay::Recording& r = *d;
  if (int64_t(r.Frames.size()) > replay::MaxFrames || r.SoundEnd > replay::MaxSoundEnd(int64_t(r.Frames.size()))) {
    __builtin_trap();
  }
  replay::Decoded again = replay::Decode(replay::Encode(r));
  if (!again || again->Frames != r.Frames || again->SoundAt != r.SoundAt || again->SoundEnd != r.SoundEnd) {
    __builtin_trap();
  }
  // The re-run as the score server runs it, on our own ROM set whatever
  // identity the file names, with sound as a load runs it.
  replay::Recording mine = r;
  mine.ROMs = replay::IdentityOf(roms());
  replay::Checked c = replay::Check(roms(), mine.ROMs, replay::Encode(mine), {replay::MaxFileSize, replay::MaxFrames, 0.5});
  if (!c && c.err.message().empty()) __builtin_trap();
  replay::Resumed res = replay::Resimulate(roms(), mine, true, -1, replay::Budget::Seconds(0.5));
  if (!res && res.err.message().empty()) __builtin_trap();
  return 0;
}
