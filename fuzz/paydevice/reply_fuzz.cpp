// Arbitrary bytes as a received reply: the parser must stay inside the bytes it is given,
// and whatever it accepts must carry a checksum that holds and at most 126 data bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "paydevice/ZFMMFront.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly `size` bytes on the heap, so any read past them is caught.
  std::vector<uint8_t> received(data, data + size);
  std::vector<uint8_t> reply;
  if (ts::zfmm::ParseReplyFrame(received, reply)) {
    if (reply.size() > ts::zfmm::kMaxReplyData) std::abort();
    // Re-encoding the accepted data must parse back to the same data.
    const auto frame = ts::zfmm::EncodeFrame(0, 0x31, reply);
    std::vector<uint8_t> again;
    if (!ts::zfmm::ParseReplyFrame(frame, again) || again != reply) std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ts::zfmm::HexDecode(text).size() != size / 2) std::abort();
  return 0;
}
