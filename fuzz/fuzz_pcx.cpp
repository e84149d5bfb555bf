// PCX pictures: import any bytes as a PCX picture onto the screen.
#include <cstdint>

#include "data/globals.h"
#include "display/pcx.h"
#include "fuzz_env.h"

namespace {

struct Lauf {
  const uint8_t* d;
  size_t n;
};

void pcx(void* p) {
  const Lauf& l = *static_cast<Lauf*>(p);
  fz::datei("BILDER/F.PCX", l.d, l.n);
  if (!fz::grafik()) return;
  autsa.autoprj[0] = &prjaut;
  s_pcx_cop("F");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  fz::neustart(nullptr, 0);
  Lauf l{d, n};
  fz::lauf(pcx, &l);
  return 0;
}
