// Tests of the path registration stores: the SONAME read from real library files (and from
// damaged copies), and the link chosen among real files and links laid out as packages lay
// them.
#include "platform/com/library_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ts::com::ElfSoname;
using ts::com::StableLibraryPath;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class LibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/com-library-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(tmpl, real), nullptr);
    dir_ = real;
    library_ = ReadAll(SAMPLE_CONTROL_PATH);
    ASSERT_GT(library_.size(), 64u);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  void Link(const std::string& target, const std::string& name) {
    fs::create_directories(fs::path(dir_ + "/" + name).parent_path());
    fs::create_symlink(target, dir_ + "/" + name);
  }

  std::string dir_, library_;
};

TEST_F(LibraryFileTest, SonameComesFromTheDynamicSection) {
  EXPECT_EQ(ElfSoname(SAMPLE_CONTROL_PATH), SAMPLE_CONTROL_SONAME);
  // The C library of this machine: its SONAME is the name the loader finds it by.
  for (const char* libc :
       {"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"})
    if (fs::exists(libc)) {
      EXPECT_EQ(ElfSoname(libc), "libc.so.6") << libc;
    }
}

TEST_F(LibraryFileTest, DamagedFilesGiveNoSoname) {
  // ELF header fields (64-bit): e_phoff at 32, e_phentsize at 54, e_phnum at 56.
  auto patched = [&](size_t offset, const void* bytes, size_t n) {
    std::string copy = library_;
    std::memcpy(copy.data() + offset, bytes, n);
    return copy;
  };
  const uint64_t far = 0x7fffffffffff0000ULL;
  const uint16_t many = 0xfff0, wrongSize = 40;
  const unsigned char otherClass = 1, otherOrder = 2;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "not a library\n"},
      {"header only", library_.substr(0, 64)},
      {"program headers far past the end", patched(32, &far, sizeof far)},
      {"more program headers than the file holds", patched(56, &many, sizeof many)},
      {"program header size of another format", patched(54, &wrongSize, sizeof wrongSize)},
      {"32-bit class", patched(4, &otherClass, 1)},
      {"other byte order", patched(5, &otherOrder, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(ElfSoname(Write("damaged.so", c.bytes)), "") << c.name;
  EXPECT_EQ(ElfSoname(dir_ + "/missing.so"), "");
  EXPECT_EQ(ElfSoname(dir_), "") << "a folder";

  // Cut anywhere (finely through the headers, then at some 400 places), the file gives its
  // SONAME or none, never other bytes.
  for (size_t size = 0; size < library_.size(); size += size < 4096 ? 61 : library_.size() / 400) {
    const std::string got = ElfSoname(Write("cut.so", library_.substr(0, size)));
    EXPECT_TRUE(got.empty() || got == SAMPLE_CONTROL_SONAME) << size << ": " << got;
  }
}

TEST_F(LibraryFileTest, RegistrationStoresTheSonameLinkThatLeadsToTheSameFile) {
  const std::string soname = SAMPLE_CONTROL_SONAME;  // libcom_sample_control.so.1
  const std::string versioned = soname + ".2";
  // lib/: as a package installs it (versioned file, SONAME link, development link).
  Write("lib/" + versioned, library_);
  Link(versioned, "lib/" + soname);
  Link(soname, "lib/libcom_sample_control.so");
  Link("../lib/" + versioned, "elsewhere/alias.so");
  // alone/: the versioned file without its link.
  Write("alone/" + versioned, library_);
  // moved/: the link leads to another copy (an older file left beside the new one).
  Write("moved/" + versioned, library_);
  Write("moved/" + soname + ".1", library_);
  Link(soname + ".1", "moved/" + soname);
  // plain/: a file that is no ELF library.
  Write("plain/libplain.so.1.0", "text");

  const std::string link = dir_ + "/lib/" + soname;
  const struct {
    std::string given, expected;
  } cases[] = {
      {dir_ + "/lib/" + versioned, link},
      {link, link},
      {dir_ + "/lib/libcom_sample_control.so", link},
      {dir_ + "/alone/../lib/./" + versioned, link},
      {dir_ + "/elsewhere/alias.so", link},
      {dir_ + "/alone/" + versioned, dir_ + "/alone/" + versioned},
      {dir_ + "/moved/" + versioned, dir_ + "/moved/" + versioned},
      {dir_ + "/plain/libplain.so.1.0", dir_ + "/plain/libplain.so.1.0"},
      {dir_ + "/lib/missing.so.1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StableLibraryPath(c.given), c.expected) << c.given;

  // A name relative to the current folder, as a loader holds "./libx.so".
  const fs::path before = fs::current_path();
  fs::current_path(dir_ + "/lib");
  EXPECT_EQ(StableLibraryPath("./" + versioned), link);
  EXPECT_EQ(StableLibraryPath(versioned), link);
  fs::current_path(before);
}

}  // namespace
