// The board's battery-backed RAM between runs: read from hiscores.bin in the
// configuration directory at start, handed to the file writer whole whenever
// the game program has changed it (written off the update thread, replacing
// the old file only when the new one is complete). What the bytes mean is the game program's business;
// it checks them itself, so a damaged or foreign file costs only the table.
#include <algorithm>
#include <string>
#include <string_view>

#include "app/app.h"
#include "files/files.h"

namespace app {

std::string batteryFile() { return inConfigDir("hiscores.bin"); }

void loadBattery(game::Game& g) {
  std::string path = batteryFile();
  if (path.empty()) return;
  auto data = files::ReadAll(path, game::NVRAMSize);
  if (!data || data->size() != game::NVRAMSize) return;  // a new board's memory: all zero
  std::copy(data->begin(), data->end(), g.NVRAM.begin());
}

void saveBattery(const game::Game& g, files::Writer& disk, const std::string& path) {
  if (path.empty()) return;
  disk.Put(path, std::string_view(reinterpret_cast<const char*>(g.NVRAM.data()), g.NVRAM.size()));
}

void app::keepBattery() {
  if (g->NVRAM == batterySaved) return;
  batterySaved = g->NVRAM;  // best effort: a failed write is tried again only after the next change
  saveBattery(*g, disk, keptPath(paths.battery, batteryFile));
}

}  // namespace app
