#include "core/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace banyan::files {
namespace {

// Symbolic links are followed this far at most, as the kernel does.
constexpr int kMaxLinks = 40;

// The result is false in every case, so a caller can report and return in one expression. The
// number comes by value: errno is read before the string work here can change it.
bool Fail(const std::string& path, int number, std::string& error) {
  error = "cannot write " + path + ": " + std::strerror(number);
  return false;
}

// A write may take fewer bytes than it was given, so what was taken is cut off the front and the
// rest tried again. On failure errno is left for the caller to read.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a path's symbolic links lead to in the end, which may not exist
// yet; nothing for a loop.
bool FinalName(const std::string& path, std::string& final, int& number) {
  final = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat status {};
    // A failed lstat ends the walk with success too, since the last link may lead to a file yet to
    // be made.
    if (::lstat(final.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(final.c_str(), target, sizeof target - 1);
    if (length < 0) {
      number = errno;
      return false;
    }
    // readlink adds no terminating zero, so the length has to be passed along.
    const std::string next(target, static_cast<std::size_t>(length));
    // A relative target counts from the link's own folder: a link "/a/l" to "b/c" leads to
    // "/a/b/c".
    if (next.front() == '/') {
      final = next;
    } else {
      final = Folder(final);
      final += '/';
      final += next;
    }
  }
  number = ELOOP;
  return false;
}

// Where the content goes, and how.
struct Place {
  enum class Way { Replace, Straight } How = Way::Replace;
  std::string Name;  // the file replaced, or the path written into
  mode_t Mode = 0666;
  bool Exists = false;
  // Its owner, whom root's replacement keeps.
  uid_t Owner = 0;
  gid_t Group = 0;
};

bool PlaceOf(const std::string& path, Place& place, std::string& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return Fail(path, EISDIR, error);
    if (!S_ISREG(status.st_mode)) {
      place = {Place::Way::Straight, path, 0, true};
      return true;
    }
    // A file is replaced only where the shell's ">" would write into it: one
    // that may not be written stays as it is, whatever its folder allows.
    if (::access(path.c_str(), W_OK) != 0) return Fail(path, errno, error);
    // A file of several names would keep its old content under the others,
    // and one of another owner would become the writer's: neither is
    // replaced, and that is said.
    if (status.st_nlink > 1) {
      error = "cannot write " + path + ": it has " + std::to_string(status.st_nlink) +
              " names (hard links), which replacing it would part; write to another name";
      return false;
    }
    if (status.st_uid != ::geteuid() && ::geteuid() != 0) {
      error = "cannot write " + path +
              ": it belongs to another user, and replacing it would make it the writer's; write "
              "to another name";
      return false;
    }
    place.Exists = true;
    place.Mode = status.st_mode & 07777;
    place.Owner = status.st_uid;
    place.Group = status.st_gid;
  } else if (errno != ENOENT) {
    return Fail(path, errno, error);
  }
  int number = 0;
  if (!FinalName(path, place.Name, number)) return Fail(path, number, error);
  place.How = Place::Way::Replace;
  return true;
}

// A new name beside `name`, in its folder, no longer than a name may be: a
// long name is cut to leave room for the mark.
std::string TemporaryBeside(const std::string& name) {
  const std::string mark = ".part-" + std::to_string(::getpid());
  const std::size_t slash = name.rfind('/');
  const std::size_t baseAt = slash == std::string::npos ? 0 : slash + 1;
  std::string base = name.substr(baseAt);
  if (base.size() + mark.size() > NAME_MAX) base.resize(NAME_MAX - mark.size());
  return name.substr(0, baseAt) + base + mark;
}

}  // namespace

bool WriteWhole(const std::string& path, std::string_view content, std::string& error, Dash dash) {
  if (path == "-" && dash == Dash::IsStandardOutput) {
    if (!WriteAll(STDOUT_FILENO, content)) return Fail("standard output", errno, error);
    return true;
  }
  Place place;
  if (!PlaceOf(path, place, error)) return false;
  if (place.How == Place::Way::Straight) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return Fail(path, errno, error);
    const bool whole = WriteAll(fd, content);
    const int number = errno;
    if (::close(fd) != 0 && whole) return Fail(path, errno, error);
    return whole || Fail(path, number, error);
  }
  const std::string temporary = TemporaryBeside(place.Name);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(path, errno, error);
  // An existing file keeps its permissions and its owner (only root writes
  // another's); a new one takes the umask's.
  const bool owned =
      !place.Exists || place.Owner == ::geteuid() || ::fchown(fd, place.Owner, place.Group) == 0;
  bool whole = owned && (!place.Exists || ::fchmod(fd, place.Mode) == 0) && WriteAll(fd, content) &&
               ::fsync(fd) == 0;
  int number = errno;
  if (::close(fd) != 0 && whole) {
    whole = false;
    number = errno;
  }
  if (whole && ::rename(temporary.c_str(), place.Name.c_str()) != 0) {
    whole = false;
    number = errno;
  }
  if (!whole) {
    ::unlink(temporary.c_str());
    return Fail(path, number, error);
  }
  return true;
}

bool CanWriteWhole(const std::string& path, std::string& error, Dash dash) {
  if (path == "-" && dash == Dash::IsStandardOutput) return true;
  Place place;
  if (!PlaceOf(path, place, error)) return false;
  if (place.How == Place::Way::Straight) {
    // Only permission is asked for: opening a FIFO to write could wait for a reader.
    return ::access(path.c_str(), W_OK) == 0 || Fail(path, errno, error);
  }
  // The folder must take a new file beside the old one.
  const std::string temporary = TemporaryBeside(place.Name);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(path, errno, error);
  ::close(fd);
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace banyan::files
