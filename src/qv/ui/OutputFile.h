#pragma once
// Output files: what the library and its programs write (pictures, forms, operation logs).
//
// A regular file is written through a temporary file beside it, renamed over it at the end, so that a failed
// write leaves neither a partial file nor a stray temporary one. What is not a regular file is written
// straight into: a device, a pipe or a socket, and a process' descriptor (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, which write to that descriptor). A symbolic link is followed: its target is written and
// the link stays. An existing file keeps its permissions (and, where the system allows it, its owner and
// group); a file the user may not write is refused, as is a folder. A file in a folder where no temporary
// file can be made, but that may itself be written, is written straight into.

#include <iosfwd>
#include <memory>
#include <string>

namespace qv {

// Writes Size bytes to Path as described above. Raises Exception with the system's reason on failure.
void WriteFileAtomically(const std::string& Path, const void* Data, size_t Size);

// The same for output written piece by piece: Stream() writes to the file (buffered), Commit() flushes it and
// puts it in place; a writer destroyed without a successful Commit removes its temporary file. Write errors (a
// full disk) are raised by Commit, naming Path.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(const std::string& Path);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  std::ostream& Stream() noexcept;
  void Commit();
  // After writing to Stream failed (a full disk, say): raises the file's error, "cannot write 'PATH': reason",
  // which a writer that only sees the stream cannot tell; nothing while the stream is good.
  void CheckStream() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// For programs: on SIGINT, SIGTERM and SIGHUP the temporary files of the writers still open are removed, then
// the signal takes its default course (the process ends by it). A library never installs handlers of its own.
void RemoveTemporaryFilesOnSignals();

}  // namespace qv
