#include "qv/ui/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <vector>

#include "qv/rtl/Exceptions.h"

namespace qv {
namespace {

// A buffered output stream over a file descriptor that remembers the first write error.
class TFdOutBuf : public std::streambuf {
 public:
  explicit TFdOutBuf(int Fd) : FFd(Fd), FBuffer(1 << 20) { setp(FBuffer.data(), FBuffer.data() + FBuffer.size()); }
  int Error() const noexcept { return FError; }

 protected:
  int_type overflow(int_type C) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(C, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(C);
      pbump(1);
    }
    return traits_type::not_eof(C);
  }
  int sync() override { return Drain() ? 0 : -1; }
  std::streamsize xsputn(const char* Data, std::streamsize Size) override {
    if (Size > epptr() - pptr()) {
      if (!Drain()) return 0;
      if (Size >= static_cast<std::streamsize>(FBuffer.size()))
        return WriteAll(Data, static_cast<size_t>(Size)) ? Size : 0;
    }
    std::memcpy(pptr(), Data, static_cast<size_t>(Size));
    pbump(static_cast<int>(Size));
    return Size;
  }

 private:
  bool Drain() {
    const bool ok = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    return ok;
  }
  bool WriteAll(const char* P, size_t Left) {
    if (FError != 0) return false;
    while (Left > 0) {
      const ssize_t n = ::write(FFd, P, Left);
      if (n < 0) {
        if (errno == EINTR) continue;
        FError = errno;
        return false;
      }
      P += n;
      Left -= static_cast<size_t>(n);
    }
    return true;
  }
  int FFd;
  int FError = 0;
  std::vector<char> FBuffer;
};

// ---- temporary files a signal removes

// Fixed slots that a signal handler may read: a slot is claimed (1) while its path is copied in and live (2)
// while the temporary file exists.
constexpr size_t TempSlots = 16;
constexpr size_t TempPathMax = 4096;
struct TTempSlot {
  std::atomic<int> State{0};
  char Path[TempPathMax];
};
TTempSlot GTempSlots[TempSlots];

int ClaimTempSlot(const std::string& Path) noexcept {
  if (Path.size() >= TempPathMax) return -1;
  for (size_t i = 0; i < TempSlots; ++i) {
    int expected = 0;
    if (!GTempSlots[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(GTempSlots[i].Path, Path.c_str(), Path.size() + 1);
    GTempSlots[i].State.store(2);
    return static_cast<int>(i);
  }
  return -1;  // more writers open at once than slots: that file is not removed on a signal
}

void ReleaseTempSlot(int& Slot) noexcept {
  if (Slot >= 0) GTempSlots[Slot].State.store(0);
  Slot = -1;
}

extern "C" void RemoveTempsAndRaise(int Signal) {
  for (TTempSlot& slot : GTempSlots)
    if (slot.State.load() == 2) ::unlink(slot.Path);
  // The handler was installed to run once: the signal raised again takes its default course on return.
  ::raise(Signal);
}

// ---- where an output path leads

std::string ErrorText(int Error) { return std::strerror(Error); }

[[noreturn]] void Fail(const std::string& Path, int Error) {
  throw Exception("cannot write '" + Path + "': " + ErrorText(Error));
}

// The descriptor a path of the process' own descriptors names (/dev/stdout, /dev/fd/N, /proc/self/fd/N), or -1.
int DescriptorOf(const std::string& P) {
  if (P == "/dev/stdout") return 1;
  if (P == "/dev/stderr") return 2;
  std::string rest;
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), self})
    if (P.rfind(prefix, 0) == 0) rest = P.substr(prefix.size());
  if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(rest.c_str());
}

// Path with its symbolic links followed (the last link's target, which need not exist), stopping at a path
// of one of the process' descriptors.
std::string FollowLinks(const std::string& Path, int& Descriptor) {
  std::string p = Path;
  for (int i = 0; i < 40; ++i) {
    Descriptor = DescriptorOf(p);
    if (Descriptor >= 0) return p;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(TempPathMax);
    const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return p;
    std::string target(buf.data(), static_cast<size_t>(n));
    if (target[0] != '/') {
      const size_t slash = p.rfind('/');
      target = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + target;
    }
    p = target;
  }
  Fail(Path, ELOOP);
}

}  // namespace

// ---- TAtomicFileWriter

struct TAtomicFileWriter::TImpl {
  std::string Path;    // as given, for messages
  std::string Target;  // the file written (links followed)
  std::string Temp;    // empty when written straight into Target
  int Fd = -1;
  int Slot = -1;
  TFdOutBuf Buffer;
  std::ostream Out;
  bool Committed = false;
  TImpl(std::string APath, std::string ATarget, std::string ATemp, int AFd)
      : Path(std::move(APath)),
        Target(std::move(ATarget)),
        Temp(std::move(ATemp)),
        Fd(AFd),
        Buffer(AFd),
        Out(&Buffer) {}
};

TAtomicFileWriter::TAtomicFileWriter(const std::string& Path) {
  if (Path.empty()) throw EInvalidArgument("cannot write a file without a name");
  int descriptor = -1;
  const std::string target = FollowLinks(Path, descriptor);
  std::string temp;
  int fd = -1;
  if (descriptor >= 0) {
    // A descriptor of the process: written through a copy of it, at its own offset and mode.
    fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) Fail(Path, errno);
  } else {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) Fail(Path, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
      // A device, a pipe or a socket: never replaced by a file.
      fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) Fail(Path, errno);
    } else {
      if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(Path, errno);
      temp = target + ".XXXXXX";
      fd = ::mkstemp(temp.data());
      if (fd < 0) {
        const int error = errno;
        temp.clear();
        // No temporary file beside it (a folder that may not be written): the file itself, when it may be.
        if (exists) fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) Fail(Path, error);
      } else if (exists) {
        // The new file takes the old one's owner, group and permissions (owner and group where allowed).
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
          if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Kept as the writer's: the system does not let it give the file away.
          }
        }
        ::fchmod(fd, st.st_mode & 07777);
      } else {
        // mkstemp makes the file readable by its owner only; give it the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
      }
    }
  }
  FImpl = std::make_unique<TImpl>(Path, target, temp, fd);
  if (!temp.empty()) FImpl->Slot = ClaimTempSlot(temp);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  TImpl& f = *FImpl;
  if (f.Fd >= 0) ::close(f.Fd);
  if (!f.Committed && !f.Temp.empty()) std::remove(f.Temp.c_str());
  ReleaseTempSlot(f.Slot);
}

std::ostream& TAtomicFileWriter::Stream() noexcept { return FImpl->Out; }

void TAtomicFileWriter::CheckStream() const {
  const TImpl& f = *FImpl;
  if (f.Out && f.Buffer.Error() == 0) return;
  Fail(f.Path, f.Buffer.Error() != 0 ? f.Buffer.Error() : EIO);
}

void TAtomicFileWriter::Commit() {
  TImpl& f = *FImpl;
  if (f.Committed) return;
  f.Out.flush();
  int error = f.Buffer.Error();
  if (error == 0 && !f.Out) error = EIO;
  const int fd = f.Fd;
  f.Fd = -1;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && !f.Temp.empty() && std::rename(f.Temp.c_str(), f.Target.c_str()) != 0) error = errno;
  if (error != 0) Fail(f.Path, error);
  f.Committed = true;
  ReleaseTempSlot(f.Slot);
}

void WriteFileAtomically(const std::string& Path, const void* Data, size_t Size) {
  TAtomicFileWriter file(Path);
  file.Stream().write(static_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  file.Commit();
}

void RemoveTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = &RemoveTempsAndRaise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace qv
