/*
 * Reads an entire file into memory and returns its bytes once they have proved to be valid UTF-8.
 * The file is opened first and examined through the descriptor, so the type check and the reading
 * concern the same file even if the path is replaced meanwhile. Since std::system_error derives
 * from std::runtime_error, a caller that tells the two kinds of failure apart must catch it first.
 */
#include "app/window/TextFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillbay::app {

namespace {

// The last path component, converted from the file system's encoding to UTF-8 so that it fits into
// the messages below.
std::string displayName(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.filename().string())).toStdString();
}

class Descriptor {
public:
  explicit Descriptor(int value) : value_(value) {}
  // Closes the file on every way out of readUtf8Text, exceptions included. A failed open leaves a
  // negative value, which is skipped.
  ~Descriptor() {
    if (value_ >= 0) ::close(value_);
  }
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return value_; }

private:
  int value_;
};

}  // namespace

std::string readUtf8Text(const std::filesystem::path& path) {
  // Non-blocking so that a named pipe cannot hold the open; it is refused just below.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) throw std::system_error(errno, std::generic_category(), path.string());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw std::system_error(errno, std::generic_category(), path.string());
  if (!S_ISREG(info.st_mode)) throw std::runtime_error("“" + displayName(path) + "” não é um arquivo comum.");

  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    // A signal interrupted the read before any data arrived; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), path.string());
    // Zero marks the end of the file; a short read doesn't. A file of 70000 bytes may arrive as
    // 65536, then 4464, then 0.
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }

  // Stateless makes a sequence cut off at the end of the file count as an error, instead of being
  // kept for a further call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a proxy, and the conversion to QString does the work. The assignment must
  // therefore come before hasError(), although the decoded text isn't used.
  QString decoded = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError())
    throw std::runtime_error("O arquivo “" + displayName(path) +
                             "” não está em UTF-8. Salve-o como UTF-8 e importe de novo.");
  // The bytes as read, not a re-encoded copy, so a byte order mark or line endings come through
  // unchanged.
  return bytes;
}

}  // namespace quillbay::app
