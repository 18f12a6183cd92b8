// Reads arbitrary text as a template's XML. A text that reads without error must survive a
// write and a second read unchanged (the written text is stable).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "template/template_errors.h"
#include "template/template_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pagina::TTemplate first;
  try {
    pagina::ReadTemplateXmlText(first, text);
  } catch (const pagina::TemplateDamagedError&) {
    return 0;
  }
  const std::string written = pagina::WriteTemplateXmlText(first);
  pagina::TTemplate second;
  pagina::ReadTemplateXmlText(second, written);  // throwing here is a finding
  if (pagina::WriteTemplateXmlText(second) != written) __builtin_trap();
  return 0;
}
