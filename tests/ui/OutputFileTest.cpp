// Output files: links followed, permissions and owners kept, devices, pipes and descriptors written straight
// into, refusals, and no temporary file left behind by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/OutputFile.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// A scratch folder of this test's own, removed at the end.
struct TScratch {
  fs::path Dir;
  // The process id keeps parallel runs apart, and the folder is emptied before use in case an
  // earlier process with the same id was killed before its destructor ran.
  explicit TScratch(const char* Name)
      : Dir(fs::path(QV_TEST_OUTPUT_DIR) / (std::string(Name) + "-" + std::to_string(::getpid()))) {
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~TScratch() { fs::remove_all(Dir); }
  // Every entry of the folder, for "nothing else was left".
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(Dir), {})); }
};

// A file that cannot be opened reads as an empty string. On a pipe this blocks until a writer
// opens it, and returns once the writer closes its end.
std::string Read(const fs::path& P) {
  std::ifstream in(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& Path, const std::string& Text) { WriteFileAtomically(Path, Text.data(), Text.size()); }

// A failed stat is not reported: the zeroed structure comes back, and its mode and owner of 0
// match none of the values expected below.
struct stat StatOf(const fs::path& P) {
  struct stat st {};
  ::stat(P.c_str(), &st);
  return st;
}

}  // namespace

TEST(OutputFile, ALinkIsFollowedAndStaysALink) {
  TScratch s("output-link");
  std::ofstream(s.Dir / "target.json") << "old";
  // The link's target is relative, so it has to be resolved against the folder of the link, not
  // the current directory of the test.
  fs::create_symlink("target.json", s.Dir / "link.json");
  Write((s.Dir / "link.json").string(), "new");
  EXPECT_TRUE(fs::is_symlink(s.Dir / "link.json"));
  EXPECT_EQ(Read(s.Dir / "target.json"), "new");
  // A link to a file that does not exist yet makes that file.
  fs::create_symlink("later.json", s.Dir / "dangling.json");
  Write((s.Dir / "dangling.json").string(), "made");
  EXPECT_TRUE(fs::is_symlink(s.Dir / "dangling.json"));
  EXPECT_EQ(Read(s.Dir / "later.json"), "made");
  EXPECT_EQ(s.Entries(), 4u);
}

TEST(OutputFile, AnExistingFileKeepsItsPermissionsAndOwner) {
  TScratch s("output-mode");
  const fs::path file = s.Dir / "out.json";
  // 0664 grants group write, which the usual umask of 022 would take from a newly created file, so
  // the mode has to be carried over explicitly.
  for (mode_t mode : {0664, 0600, 0640}) {
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    Write(file.string(), "new");
    EXPECT_EQ(StatOf(file).st_mode & 07777, mode);
    EXPECT_EQ(Read(file), "new");
  }
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), 1234, 2345), 0);
    Write(file.string(), "again");
    EXPECT_EQ(StatOf(file).st_uid, 1234u);
    EXPECT_EQ(StatOf(file).st_gid, 2345u);
  }
  EXPECT_EQ(s.Entries(), 1u);
}

TEST(OutputFile, WhatMayNotBeWrittenIsRefused) {
  TScratch s("output-refused");
  EXPECT_THROW(Write(s.Dir.string(), "x"), Exception);  // a folder
  const fs::path file = s.Dir / "readonly.json";
  std::ofstream(file) << "old";
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  if (::geteuid() != 0) {
    try {
      Write(file.string(), "new");
      ADD_FAILURE() << "a read-only file was written";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("readonly.json"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Read(file), "old");
  } else {
    // The super-user may write it: the file stays read-only and its owner's.
    Write(file.string(), "new");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
  }
  EXPECT_EQ(s.Entries(), 1u);
}

TEST(OutputFile, APipeIsWrittenIntoAndStaysAPipe) {
  TScratch s("output-fifo");
  const fs::path fifo = s.Dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a pipe blocks until its other end is opened too, so reader and writer need separate
  // threads; got may be looked at only after the join.
  std::thread reader([&] { got = Read(fifo); });
  Write(fifo.string(), "through the pipe");
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(s.Entries(), 1u);
}

TEST(OutputFile, StandardOutputIsWrittenThroughItsDescriptor) {
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(path);
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(pipes[1], 1);
      ::close(pipes[0]);
      ::close(pipes[1]);
      // Catching everything keeps an exception from carrying the child on into the test runner;
      // status 3 reports it to the parent. _exit then skips destructors and exit handlers copied
      // from the parent.
      int status = 0;
      try {
        Write(path, "to standard output");
      } catch (...) {
        status = 3;
      }
      ::_exit(status);
    }
    ::close(pipes[1]);
    std::string got;
    char buf[256];
    // The end of the data shows up only once every write end is closed, which is why the parent
    // has closed its own copy before reading.
    for (ssize_t n; (n = ::read(pipes[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(pipes[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "to standard output");
  }
}

TEST(OutputFile, ASignalDuringAWriteLeavesNoTemporaryFile) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Made before the fork so that both processes know the folder. The child ends without running
    // destructors, which leaves the folder for the parent to count.
    TScratch s("output-signal");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RemoveTemporaryFilesOnSignals();
      TAtomicFileWriter file((s.Dir / "big.json").string());
      file.Stream() << std::string(1 << 16, 'x');
      file.Stream().flush();
      ::raise(signal);
      ::_exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has to die of the signal itself; an ordinary exit, even with status 0, fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(s.Entries(), 0u);
  }
}
