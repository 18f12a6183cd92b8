/*
 * Exercises the template file container end to end, with each test working in a temporary folder
 * named after the process and the test. Saved files are loaded back. Files packed by hand, with
 * their XML enciphered by the openssl program instead of the project's cipher, show that another
 * encoder's output loads. Hand-built headers cover unreadable files, and damaged contents check
 * what a failed load keeps. Other tests cover the layout hook, failed saves (including a full disk
 * imitated with RLIMIT_FSIZE) and the site key. SetUp and TearDown both clear PAGINA_TEMPLATE_KEY
 * so one test's site key never leaks into another.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "template/Unit_Des.h"
#include "template/sample_template.h"
#include "template/template_file.h"
#include "template/template_xml.h"

namespace pagina {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Little-endian, the same layout the container uses for its marker and lengths.
void PutLe(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Header words followed by zero bytes: Raw({123434, 16}, 8) is 16 bytes, so its 16-byte XML block
// runs past the end.
std::vector<uint8_t> Raw(const std::vector<uint32_t>& words, size_t zeros = 0) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) PutLe(out, w);
  out.resize(out.size() + zeros, 0);
  return out;
}

class TemplateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tmplfile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes whatever a crashed earlier run left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::unsetenv(kTemplateKeyVariable);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ::unsetenv(kTemplateKeyVariable);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // An independent packer: enciphers with the openssl program (not our cipher) under the
  // first 8 bytes of the key and lays out the container by hand.
  std::vector<uint8_t> PackWithOpenssl(int32_t marker, const std::string& xml,
                                       const std::string& key8,
                                       const std::vector<uint8_t>& jpeg) const {
    std::string padded = xml;
    // With -nopad, openssl accepts only whole 8-byte blocks, so the XML is padded with zeros: 13
    // bytes become 16.
    padded.resize((xml.size() + 7) / 8 * 8, '\0');
    const fs::path in = dir_ / "plain.bin", out = dir_ / "cipher.bin";
    std::ofstream(in, std::ios::binary) << padded;
    std::string hex;
    // The hex form of only the first 8 key bytes, since -K takes a single DES key in hex and the
    // template cipher uses only those bytes.
    for (unsigned char c : key8.substr(0, 8)) {
      const char* d = "0123456789abcdef";
      hex += d[c >> 4];
      hex += d[c & 15];
    }
    // DES-ECB is loaded from the legacy provider; the default provider is named as well so the
    // rest of openssl keeps working.
    const std::string cmd = "openssl enc -des-ecb -nopad -provider legacy -provider default -K " +
                            hex + " -in " + in.string() + " -out " + out.string();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<uint8_t> cipher = ReadBytes(out);
    std::vector<uint8_t> file;
    PutLe(file, static_cast<uint32_t>(marker));
    PutLe(file, static_cast<uint32_t>(cipher.size()));
    file.insert(file.end(), cipher.begin(), cipher.end());
    PutLe(file, static_cast<uint32_t>(jpeg.size()));
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    return file;
  }

  fs::path dir_;
};

const std::vector<uint8_t>& SmallJpeg() {
  // Static, so the 240 x 80 picture is drawn once and shared by all tests.
  static const std::vector<uint8_t> jpeg = SampleChequeJpeg(240, 80);
  return jpeg;
}

TEST_F(TemplateFileTest, SaveWritesDefaultMarkerAndLoadsWithAnyKey) {
  const TTemplate original = SampleChequeTemplate(SmallJpeg());
  SaveTemplateFile(original, Path("a.tpl"), "caller key is not used");
  const std::vector<uint8_t> bytes = ReadBytes(Path("a.tpl"));
  ASSERT_GE(bytes.size(), 8u);
  // The first four bytes are the default marker in little-endian order, whatever key the caller
  // passed.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{0x2A, 0xE2, 0x01, 0x00}));
  // An even marker ignores the caller's key, so every key, including the empty one, must load the
  // same template.
  for (const char* key : {"", "anything", "another key of any length"}) {
    TTemplate t;
    LoadTemplateFile(t, Path("a.tpl"), key);
    EXPECT_EQ(t.ID, original.ID);
    EXPECT_EQ(t.Areas.size(), original.Areas.size());
    EXPECT_EQ(t.Picture.JpegBytes(), original.Picture.JpegBytes()) << "picture bytes unchanged";
    EXPECT_EQ(t.Picture.Decoded().Width, 240);
  }
}

TEST_F(TemplateFileTest, ContainerIsDefaultKeyCipherOfTheXmlAndThePicture) {
  const TTemplate original = SampleChequeTemplate(SmallJpeg());
  const std::vector<uint8_t> bytes = BuildTemplateFile(original);
  const TTemplateContainer c = ParseTemplateContainer(bytes);
  EXPECT_EQ(c.Marker, 123434);
  EXPECT_EQ(
      DesDecryptString(c.CipherXml, kBuiltInTemplateKey),
      DesDecryptString(DesEncryptString(WriteTemplateXmlText(original), "5F1B6A27"), "5F1B6A27"));
  EXPECT_EQ(c.Jpeg, SmallJpeg());
  // Rebuilding the parsed parts must give the same bytes back, byte for byte.
  EXPECT_EQ(BuildTemplateContainer(c), bytes);
}

TEST_F(TemplateFileTest, CallerKeyFileLoadsOnlyWithItsKey) {
  const std::string key = "CallerKey-2024";
  const std::string xml = WriteTemplateXmlText(SampleChequeTemplate(SmallJpeg()));
  WriteBytes(Path("k.tpl"), PackWithOpenssl(kCallerKeyMarker, xml, key, SmallJpeg()));

  TTemplate good;
  LoadTemplateFile(good, Path("k.tpl"), key);
  EXPECT_EQ(good.ID, "cheque-transfer");
  EXPECT_EQ(good.Areas.size(), 8u);
  EXPECT_FALSE(good.Picture.Empty());

  TTemplate wrong;
  // With an odd marker, the key "WrongKey" and no site key, exactly one key is tried; its text
  // reads as nothing, so the template stays empty.
  EXPECT_THROW(LoadTemplateFile(wrong, Path("k.tpl"), "WrongKey"), TemplateDamagedError);
  EXPECT_TRUE(wrong.ID.empty());
  EXPECT_TRUE(wrong.Areas.empty());
  EXPECT_TRUE(wrong.Picture.Empty());
}

TEST_F(TemplateFileTest, DefaultMarkerFileFromTheIndependentPackerLoads) {
  const std::string xml = WriteTemplateXmlText(SampleChequeTemplate(SmallJpeg()));
  // The packer is given the full built-in key but enciphers under its first 8 bytes only, as the
  // loader does.
  WriteBytes(Path("d.tpl"), PackWithOpenssl(kDefaultKeyMarker, xml,
                                            std::string(kBuiltInTemplateKey), SmallJpeg()));
  TTemplate t;
  LoadTemplateFile(t, Path("d.tpl"), "ignored");
  EXPECT_EQ(t.Areas.size(), 8u);
}

TEST_F(TemplateFileTest, BadHeaderLengthsAreUnreadableAndTouchNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"shorter than the header", Raw({123434}, 3)},
      {"negative XML length", Raw({123434, 0xFFFFFFF8u, 0})},
      {"XML length not whole blocks", Raw({123434, 12, 0, 0, 0, 0})},
      {"XML length past the end", Raw({123434, 16}, 8)},
      {"huge XML length", Raw({123434, 0x7FFFFFF8u}, 16)},
      {"no picture length", Raw({123434, 8}, 8)},
      {"negative picture length", Raw({123434, 0, 0x80000000u})},
      {"picture past the end", Raw({123434, 0, 100}, 99)},
  };
  for (const auto& c : cases) {
    TTemplate t;
    // Each case breaks the container before any deciphering, so the error must be
    // TemplateUnreadableError and the template untouched.
    EXPECT_THROW(LoadTemplateBytes(t, c.bytes, "k"), TemplateUnreadableError) << c.name;
    EXPECT_TRUE(t.ID.empty() && t.Areas.empty()) << c.name;
  }
  TTemplate t;
  EXPECT_THROW(LoadTemplateFile(t, Path("missing.tpl"), ""), TemplateUnreadableError);
  EXPECT_THROW(LoadTemplateFile(t, dir_.string(), ""), TemplateUnreadableError) << "a folder";
  WriteBytes(Path("huge.tpl"), Raw({123434, 0, 0}));
  // One byte over the limit, so the file is refused by its fstat size before any read.
  fs::resize_file(Path("huge.tpl"), kMaxTemplateFileBytes + 1);  // sparse: nothing is written
  EXPECT_THROW(LoadTemplateFile(t, Path("huge.tpl"), ""), TemplateUnreadableError);
}

TEST_F(TemplateFileTest, DamagedContentKeepsWhatWasReadAndSkipsLaterSteps) {
  const std::string key(kBuiltInTemplateKey);
  const std::string goodXml = WriteTemplateXmlText(SampleChequeTemplate(SmallJpeg()));
  std::string badArea = goodXml;
  // Renames the left attribute of the account area only; the three areas before it still read,
  // hence 3 in the first case.
  badArea.replace(badArea.find("left=", badArea.find("id=\"account\"")), 5, "lefx=");
  std::vector<uint8_t> truncatedJpeg(SmallJpeg().begin(), SmallJpeg().end() - 200);
  struct Case {
    const char* name;
    std::string xml;
    std::vector<uint8_t> jpeg;
    size_t areas;
  } cases[] = {
      {"area without left", badArea, SmallJpeg(), 3},
      {"no picture", goodXml, {}, 8},
      {"picture is not a JPEG", goodXml, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, 8},
      {"truncated JPEG", goodXml, truncatedJpeg, 8},
  };
  for (const auto& c : cases) {
    TTemplateContainer container;
    // The container keeps its default even marker, so the built-in key is used and the empty
    // caller key does not matter.
    container.CipherXml = DesEncryptString(c.xml, key);
    container.Jpeg = c.jpeg;
    TTemplate t;
    bool hookCalled = false;
    EXPECT_THROW(LoadTemplateBytes(t, BuildTemplateContainer(container), "",
                                   [&](TTemplate&) { hookCalled = true; }),
                 TemplateDamagedError)
        << c.name;
    EXPECT_EQ(t.ID, "cheque-transfer") << c.name;
    EXPECT_EQ(t.Areas.size(), c.areas) << c.name;
    // Every case fails at or before the picture step, so no picture is stored and the hook is
    // skipped.
    EXPECT_TRUE(t.Picture.Empty()) << c.name;
    EXPECT_FALSE(hookCalled) << c.name;
  }
}

TEST_F(TemplateFileTest, LayoutHookRunsOnceOnTheCompleteTemplate) {
  const std::vector<uint8_t> bytes = BuildTemplateFile(SampleChequeTemplate(SmallJpeg()));
  TTemplate t;
  int calls = 0;
  LoadTemplateBytes(t, bytes, "", [&](TTemplate& loaded) {
    ++calls;
    // The hook must receive the caller's own template, not a copy.
    EXPECT_EQ(&loaded, &t);
    EXPECT_EQ(loaded.Areas.size(), 8u);
    EXPECT_FALSE(loaded.Picture.Empty());
  });
  EXPECT_EQ(calls, 1);
}

TEST_F(TemplateFileTest, SaveWithoutPictureFailsAndLeavesTheOldFile) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteBytes(Path("keep.tpl"), old);
  TTemplate noPicture = SampleChequeTemplate(SmallJpeg());
  noPicture.Picture.Clear();
  EXPECT_THROW(SaveTemplateFile(noPicture, Path("keep.tpl")), TemplateSaveError);
  EXPECT_EQ(ReadBytes(Path("keep.tpl")), old);
  // A failed save must not create the target file.
  EXPECT_THROW(SaveTemplateFile(noPicture, Path("new.tpl")), TemplateSaveError);
  EXPECT_FALSE(fs::exists(Path("new.tpl")));
  EXPECT_THROW(SaveTemplateFile(SampleChequeTemplate(SmallJpeg()), Path("no/such/dir.tpl")),
               TemplateSaveError);
}

TEST_F(TemplateFileTest, FullDiskDuringSaveKeepsThePreviousFile) {
  const TTemplate t = SampleChequeTemplate(SmallJpeg());
  SaveTemplateFile(t, Path("cheque.tpl"));
  const std::vector<uint8_t> before = ReadBytes(Path("cheque.tpl"));

  // The operating system refuses writes beyond 64 bytes, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
  // test process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  TTemplate changed = SampleChequeTemplate(SmallJpeg());
  changed.ID = "changed";
  EXPECT_THROW(SaveTemplateFile(changed, Path("cheque.tpl")), TemplateSaveError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadBytes(Path("cheque.tpl")), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  // Only cheque.tpl may remain; a leftover temporary file would make the count 2.
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(TemplateFileTest, SaveReplacesAnExistingFileKeepingItsMode) {
  WriteBytes(Path("m.tpl"), {'x'});
  fs::permissions(Path("m.tpl"), fs::perms::owner_read | fs::perms::owner_write);
  SaveTemplateFile(SampleChequeTemplate(SmallJpeg()), Path("m.tpl"));
  // Only the permission bits are compared, which the save must keep from the replaced file.
  EXPECT_EQ(fs::status(Path("m.tpl")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  TTemplate t;
  LoadTemplateFile(t, Path("m.tpl"), "");
  EXPECT_EQ(t.Areas.size(), 8u);
}

TEST_F(TemplateFileTest, SiteKeySavesCarryTheOwnKeyMarkerAndReadWithThatKey) {
  EXPECT_EQ(SaveKeyInForce().Key, kBuiltInTemplateKey);
  EXPECT_EQ(SaveKeyInForce().Marker, kDefaultKeyMarker);
  ::setenv(kTemplateKeyVariable, "SiteKey!", 1);
  EXPECT_EQ(SaveKeyInForce().Key, "SiteKey!");
  const std::vector<uint8_t> bytes = BuildTemplateFile(SampleChequeTemplate(SmallJpeg()));
  // Saved under the site key, marked as a file with a key of its own.
  const TTemplateContainer c = ParseTemplateContainer(bytes);
  EXPECT_EQ(c.Marker, kCallerKeyMarker);
  EXPECT_TRUE(DesDecryptString(c.CipherXml, "SiteKey!").starts_with("<?xml"));
  EXPECT_FALSE(DesDecryptString(c.CipherXml, kBuiltInTemplateKey).starts_with("<?xml"));
  TTemplate same;
  // Loads with an empty caller key because the site key is still set and is tried after the empty
  // caller key is skipped.
  LoadTemplateBytes(same, bytes, "");
  EXPECT_EQ(same.Areas.size(), 8u);
  ::unsetenv(kTemplateKeyVariable);
  TTemplate other;
  try {
    // With the site key gone, the odd marker leaves no key to try, which gives the "no key was
    // given" message.
    LoadTemplateBytes(other, bytes, "");
    ADD_FAILURE() << "read without its key";
  } catch (const TemplateDamagedError& e) {
    EXPECT_NE(std::string(e.what()).find("no key was given"), std::string::npos) << e.what();
  }
  TTemplate given;
  // The site key given as the caller's key reads the file on a site that has no site key.
  LoadTemplateBytes(given, bytes, "SiteKey!");
  EXPECT_EQ(given.Areas.size(), 8u);
}

}  // namespace
}  // namespace pagina
