// Whole-file replacement as every save does it.
#include "common/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ts {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder under the temp directory named by process id and test name, so runs and
// tests cannot collide; it is removed after each test.
class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("file_replace_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind by an aborted earlier run.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  // Reads the file in binary mode, so embedded NUL bytes compare exactly.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Counts folder entries, to show that no temporary file remains.
  size_t Entries(const std::string& folder) const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(FileReplace, NewFileGets0644AndAReplacedOneKeepsItsPermissionBits) {
  ReplaceFileContents(P("new"), "one");
  EXPECT_EQ(Slurp(P("new")), "one");
  // 0644 means read and write for the owner and read for the group and others.
  EXPECT_EQ(fs::status(P("new")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // Sets 0620 so the next save can show that it keeps these bits instead of resetting them to
  // 0644.
  fs::permissions(P("new"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write,
                  fs::perm_options::replace);
  // The explicit length of 9 keeps the embedded NUL and the bytes after it.
  ReplaceFileContents(P("new"), std::string("two\0bytes", 9));
  EXPECT_EQ(Slurp(P("new")), std::string("two\0bytes", 9));
  EXPECT_EQ(fs::status(P("new")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
  EXPECT_EQ(Entries(dir_.string()), 1u) << "no temporary file is left";
}

TEST_F(FileReplace, ASymbolicLinkChainIsFollowedToItsFileAndStays) {
  fs::create_directories(P("a/b"));
  std::ofstream(P("a/b/target"), std::ios::binary) << "old";
  // The relative target is resolved from a/, not from the working directory.
  fs::create_symlink("b/target", P("a/middle"));  // relative to the link's own folder
  fs::create_symlink(P("a/middle"), P("first"));
  EXPECT_EQ(ResolveSaveTarget(P("first")), P("a/b/target"));
  ReplaceFileContents(P("first"), "new");
  EXPECT_TRUE(fs::is_symlink(P("first")));
  EXPECT_TRUE(fs::is_symlink(P("a/middle")));
  EXPECT_EQ(Slurp(P("a/b/target")), "new");
  // A dangling link makes its target.
  fs::create_symlink("made", P("dangling"));
  ReplaceFileContents(P("dangling"), "x");
  EXPECT_EQ(Slurp(P("made")), "x");
  EXPECT_TRUE(fs::is_symlink(P("dangling")));
}

TEST_F(FileReplace, FailuresLeaveTheOldFileAndNameTheFile) {
  struct Case {
    const char* name;
    std::string path;
    const char* message;
  } cases[] = {
      {"folder", P("folder"), "it is not a regular file"},
      {"FIFO", P("fifo"), "it is not a regular file"},
      {"missing folder", P("nowhere/file"),
       "Cannot create a temporary file beside the bill profile"},
      {"loop of links", P("loop1"), "form a loop"},
  };
  fs::create_directories(P("folder"));
  // ASSERT stops the test here, because the FIFO case needs a real FIFO.
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
  fs::create_symlink(P("loop2"), P("loop1"));
  fs::create_symlink(P("loop1"), P("loop2"));
  for (const Case& c : cases) {
    try {
      ReplaceFileContents(c.path, "bytes", "the bill profile");
      // Reached only when no exception was thrown.
      ADD_FAILURE() << c.name << ": written";
    } catch (const FileReplaceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  EXPECT_TRUE(fs::is_directory(P("folder")));
  // Four entries remain (folder, fifo, loop1, loop2); the missing-folder case made nothing, and no
  // temporary file is left.
  EXPECT_EQ(Entries(dir_.string()), 4u) << "no temporary file is left";
}

}  // namespace
}  // namespace ts
