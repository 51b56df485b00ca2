/*
 * Times each pass of the loop in the browser and the program's own share of it, and hands the page
 * their mean and 99th percentile. Within a pass, beginPass must come first, since it clears the
 * share that the wrapped Draw and the work calls add to before endPass stores it.
 */
#include "platform/webtiming.h"

#include <emscripten.h>

#include <algorithm>

namespace platform {

double webTiming::now() { return emscripten_get_now(); }

void webTiming::wrap(Callbacks& cb) {
  auto paint = cb.Draw;
  cb.Draw = [this, paint](rgba::Image& im) {
    const double t = emscripten_get_now();
    paint(im);
    hostNow += emscripten_get_now() - t;
  };
}

void webTiming::beginPass() {
  passStart = emscripten_get_now();
  hostNow = 0;
}

void webTiming::endPass(int64_t updates) {
  whole.add(1000.0 * (emscripten_get_now() - passStart));
  host.add(1000.0 * hostNow);
  if (whole.n % 60 == 0) report();
  EM_ASM({ Module.kestroveUpdates = $0; }, static_cast<double>(updates));
}

std::pair<double, double> webTiming::spread(const times& w) {
  std::array<double, 600> sorted = w.t;
  // Unfilled slots stay out of the sort: after 60 passes the percentile's index is 59, the
  // largest; after 600 it is 594.
  const size_t n = std::min(w.n, sorted.size());
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
  double sum = 0;
  for (size_t i = 0; i < n; i++) sum += sorted[i];
  return {sum / static_cast<double>(n), sorted[n * 99 / 100]};
}

void webTiming::report() const {
  auto [hostMean, hostP99] = spread(host);
  auto [wholeMean, wholeP99] = spread(whole);
  EM_ASM({ Module.kestroveWork = ({passes : $0, hostMean : $1, hostP99 : $2, passMean : $3, passP99 : $4}); },
         static_cast<double>(std::min(whole.n, whole.t.size())), hostMean, hostP99, wholeMean, wholeP99);
}

}  // namespace platform
