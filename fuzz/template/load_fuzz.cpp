// Loads arbitrary bytes as a template file: every outcome must be a template or a
// TemplateFileError, never a crash, a leak or a read out of bounds.
#include <cstddef>
#include <cstdint>

#include "template/template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pagina::TTemplate t;
  try {
    pagina::LoadTemplateBytes(t, {data, size}, "FuzzKey!");
    if (!t.Picture.Empty()) (void)t.Picture.Decoded();
  } catch (const pagina::TemplateFileError&) {
  }
  return 0;
}
