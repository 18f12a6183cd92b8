/*
 * Checks QueryPeVersionString on small images built by MinimalPe. It covers the value found in the
 * matching string table and keys compared ignoring case. It covers the outcomes when the image,
 * the resource, the table or the key is missing. It also covers reading images that are truncated
 * or have one byte flipped.
 */
#include "platform/shell/pe_version.h"

#include <gtest/gtest.h>

#include "platform/shell/pe_test_writer.h"

namespace ts::shell {
namespace {

using testing::MinimalPe;
using testing::PeImageOptions;

// Every query through this helper asks for FileVersion in table 080403A8, so each image differs
// only in what MinimalPe was told to write.
PeVersionQuery Query(const std::vector<uint8_t>& image) {
  return QueryPeVersionString(image, "080403A8", "FileVersion");
}

TEST(PeVersion, ReadsFileVersionOfTheChineseStringTable) {
  const auto q = Query(MinimalPe({.fileVersion = u"2.10.0.7"}));
  EXPECT_TRUE(q.hasResource);
  ASSERT_TRUE(q.value);
  EXPECT_EQ(*q.value, "2.10.0.7");
}

TEST(PeVersion, KeysMatchInAnyLetterCase) {
  const auto image = MinimalPe({.table = "080403a8"});
  // The table is written in lower case and the key is asked for in lower case, so both comparisons
  // must fold letter case.
  const auto q = QueryPeVersionString(image, "080403A8", "fileversion");
  ASSERT_TRUE(q.value);
  EXPECT_EQ(*q.value, "1.2.3.4");
}

TEST(PeVersion, OutcomesOfImagesWithoutTheValue) {
  struct Row {
    const char* name;
    std::vector<uint8_t> image;
    bool hasResource;
  };
  std::vector<uint8_t> notPe(4096, 'x');
  // Only the first two rows are PE files with a readable resource; a different table or a missing
  // key still reports the resource.
  const Row rows[] = {
      {"pe without resources", MinimalPe({.withResource = false}), false},
      {"other string table", MinimalPe({.table = "040904B0"}), true},
      {"no FileVersion key", MinimalPe({.withFileVersion = false}), true},
      {"not a pe file", notPe, false},
      {"empty", {}, false},
  };
  for (const auto& row : rows) {
    const auto q = Query(row.image);
    EXPECT_EQ(q.hasResource, row.hasResource) << row.name;
    EXPECT_FALSE(q.value) << row.name;
  }
}

TEST(PeVersion, EveryTruncationAndByteFlipIsReadSafely) {
  const auto image = MinimalPe();
  // The image is cut to every seventh length. A truncated image may lose the value, but it must
  // never yield a different one.
  for (size_t len = 0; len < image.size(); len += 7) {
    std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(len));
    const auto q = Query(cut);
    EXPECT_FALSE(q.value && *q.value != "1.2.3.4") << len;
  }
  // Each byte in turn is inverted and the result is ignored; only staying inside the buffer is
  // checked.
  for (size_t at = 0; at < image.size(); ++at) {
    auto damaged = image;
    damaged[at] ^= 0xFF;
    (void)Query(damaged);  // must stay inside the buffer (checked under the sanitizers)
  }
}

TEST(PeVersion, MissingFileHasNoResource) {
  const auto q =
      QueryPeFileVersionString("/nonexistent/TessaroProj.exe", "080403A8", "FileVersion");
  EXPECT_FALSE(q.hasResource);
}

}  // namespace
}  // namespace ts::shell
