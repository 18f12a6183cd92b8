// The tests' one temporary-folder helper: a fresh folder under /tmp for a test, and a gtest
// environment that runs every test of an executable in such a folder.
//
// Threading: one object per test; the environment changes the process's current folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ts::testing {

// A fresh folder under /tmp (named after `prefix`), removed with all it holds when the object
// dies. Throws std::runtime_error when it cannot be made.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "ts_test") {
    std::string name = "/tmp/" + std::string(prefix) + "_XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("cannot make a folder under /tmp: " +
                               std::string(std::strerror(errno)));
    }
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a slash at the end.
  const std::string& path() const { return path_; }
  // A name inside the folder.
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Runs the tests in a fresh current folder (files a program writes beside itself, such as
// trace files, land there), and leaves it for / before removing it.
class TempCurrentFolder : public ::testing::Environment {
 public:
  explicit TempCurrentFolder(std::string prefix = "ts_test") : prefix_(std::move(prefix)) {}
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>(prefix_);
    std::filesystem::current_path(folder_->path());
  }
  void TearDown() override {
    std::filesystem::current_path("/");
    folder_.reset();
  }

 private:
  std::string prefix_;
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace ts::testing
