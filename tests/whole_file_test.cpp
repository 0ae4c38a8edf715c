// A file named to a program is written whole or not at all, in the place the
// user meant: a regular file replaced by rename (through its links, with its
// permissions), anything else written straight into, an error said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files/whole_file.h"

namespace banyan::files {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/banyan-whole-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::current_path(before, ignored);
    fs::remove_all(folder, ignored);
  }
  // A device that is always full: a node of its own where root can make
  // one, so that a fault here can never replace the system's /dev/full.
  fs::path FullDevice() {
    fs::path own = folder / "full";
    if (::geteuid() == 0 && ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return own;
    return "/dev/full";
  }
  // Nothing but the names given stands in the folder: no part left behind.
  void ExpectOnly(std::initializer_list<const char*> names) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      ++count;
      EXPECT_NE(std::find_if(names.begin(), names.end(),
                             [&](const char* n) { return entry.path().filename() == n; }),
                names.end())
          << entry.path();
    }
    EXPECT_EQ(count, names.size());
  }
  fs::path folder;
  fs::path before = fs::current_path();
  bool mounted = false;
  std::string error;
};

TEST_F(WholeFileTest, ARegularFileIsReplacedWholeKeepingItsPermissions) {
  const fs::path file = folder / "out.csv";
  ASSERT_TRUE(WriteWhole(file, "new file\n", error)) << error;
  EXPECT_EQ(Read(file), "new file\n");
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(WriteWhole(file, "again\n", error)) << error;
  EXPECT_EQ(Read(file), "again\n");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U) << "a private file stays private";
  ExpectOnly({"out.csv"});
}

TEST_F(WholeFileTest, ALinkLeadsToTheFileReplacedAndStays) {
  const fs::path target = folder / "target.csv";
  const fs::path link = folder / "link.csv";
  { std::ofstream(target) << "old\n"; }
  fs::create_symlink("target.csv", link);
  ASSERT_TRUE(WriteWhole(link, "through the link\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "through the link\n");
  // A link to a file not yet made makes it.
  const fs::path dangling = folder / "dangling.csv";
  fs::create_symlink("made.csv", dangling);
  ASSERT_TRUE(WriteWhole(dangling, "made\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Read(folder / "made.csv"), "made\n");
  ExpectOnly({"target.csv", "link.csv", "dangling.csv", "made.csv"});
}

TEST_F(WholeFileTest, AFifoAndADeviceAreWrittenStraightIntoAndKeepTheirKind) {
  // The reading end is open before the write, and never blocks, so that
  // a writer that replaced the FIFO shows here as nothing heard.
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WriteWhole(fifo, "down the pipe\n", error)) << error;
  char heard[64] = {};
  const ssize_t length = ::read(reader, heard, sizeof heard);
  ::close(reader);
  EXPECT_EQ(std::string(heard, length > 0 ? static_cast<std::size_t>(length) : 0),
            "down the pipe\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A full device says so, and stays the device it was.
  const fs::path full = FullDevice();
  EXPECT_FALSE(WriteWhole(full, "nowhere to go", error));
  EXPECT_NE(error.find("cannot write " + full.string() + ": No space left on device"),
            std::string::npos)
      << error;
  EXPECT_TRUE(fs::is_character_file(full));
  // Through a link with a picture's name, too.
  fs::create_symlink(full, folder / "slide.svg");
  EXPECT_FALSE(WriteWhole(folder / "slide.svg", "<svg/>", error));
  EXPECT_TRUE(fs::is_symlink(folder / "slide.svg"));
}

TEST_F(WholeFileTest, WhatCannotBeWrittenSaysWhyAndLeavesNothing) {
  EXPECT_FALSE(WriteWhole(folder, "x", error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  EXPECT_FALSE(CanWriteWhole(folder, error));
  EXPECT_FALSE(WriteWhole(folder / "missing" / "out.csv", "x", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(CanWriteWhole(folder / "missing" / "out.csv", error));
  EXPECT_TRUE(CanWriteWhole(folder / "out.csv", error)) << error;
  ExpectOnly({});
}

TEST_F(WholeFileTest, ADashIsStandardOutputWhereTheProgramTakesItSo) {
  testing::internal::CaptureStdout();
  const bool written = WriteWhole("-", "to the pipe\n", error, Dash::IsStandardOutput);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the pipe\n");
  EXPECT_TRUE(written) << error;
  fs::current_path(folder);
  ASSERT_TRUE(WriteWhole("-", "a file named -\n", error)) << error;
  EXPECT_EQ(Read(folder / "-"), "a file named -\n");
}

// On a full disk the old file stays as it was and no part is left: tried on
// a small file system of its own, which only root can mount.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileAsItWas) {
  if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
    GTEST_SKIP() << "a small file system needs root to mount";
  }
  mounted = true;
  const fs::path file = folder / "figures.csv";
  ASSERT_TRUE(WriteWhole(file, "the old figures\n", error)) << error;
  EXPECT_FALSE(WriteWhole(file, std::string(std::size_t{256} * 1024, 'x'), error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(Read(file), "the old figures\n");
  ExpectOnly({"figures.csv"});
}

// A file is replaced only as the shell's ">" would write into it: one its
// writer may not write stays as it was (as root's file does for a user,
// though the folder lets anyone make files); one of several names is not
// parted from the others; its owner stays; and a name as long as a name may
// be is written all the same.
TEST_F(WholeFileTest, AFileIsReplacedOnlyAsTheShellWouldWriteIt) {
  const fs::path locked = folder / "locked.csv";
  { std::ofstream(locked) << "old\n"; }
  ::chmod(folder.c_str(), 0777);
  if (::geteuid() == 0) {
    // As another user, in a child that gives up root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      std::string why;
      ::_exit(WriteWhole(locked, "new\n", why) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's file was replaced";
  } else {
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(WriteWhole(locked, "new\n", error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  }
  EXPECT_EQ(Read(locked), "old\n");

  const fs::path linked = folder / "linked.csv";
  const fs::path other = folder / "other-name.csv";
  { std::ofstream(linked) << "old\n"; }
  ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
  EXPECT_FALSE(WriteWhole(linked, "new\n", error));
  EXPECT_NE(error.find("2 names (hard links)"), std::string::npos) << error;
  EXPECT_EQ(Read(linked), "old\n");
  EXPECT_EQ(Read(other), "old\n");

  const fs::path longest = folder / std::string(250, 'n');
  ASSERT_TRUE(WriteWhole(longest, "long\n", error)) << error;
  EXPECT_EQ(Read(longest), "long\n");
  ASSERT_TRUE(WriteWhole(longest, "longer\n", error)) << error;
  EXPECT_EQ(Read(longest), "longer\n");
  ExpectOnly({"locked.csv", "linked.csv", "other-name.csv", std::string(250, 'n').c_str()});
}

}  // namespace
}  // namespace banyan::files
