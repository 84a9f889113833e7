/*
 * Decides from a file's container headers whether it is a whole video, reporting the reason as
 * text and success as an empty string. VideoFileProblem opens the file, tells MP4 from Matroska by
 * the first bytes and hands the descriptor to the matching walker. Both walkers read at explicit
 * offsets through ReadAt and compare the lengths the headers declare with the real file size, so
 * the picture and sound data are never decoded. VideoTypeProblem is separate and looks only at a
 * content type.
 */
#include "video/video_container.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

#include "platform/files/files.h"

namespace {
constexpr int kMaxBoxes = 100000;  // a real file has a handful; more is not worth walking

// Succeeds only with all n bytes: a short read is continued, an interrupted one repeated, and the
// end of the file is a failure. pread leaves the file position alone.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

std::uint64_t BigEndian(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Hops from box to box by their sizes. Boxes of 24, 1000 and 3976 bytes end exactly at 5000; were
// that file cut at 4000, the third would need 3976 bytes with 2976 left, and is reported as cut
// short.
std::string Mp4Problem(int in, std::uint64_t size) {
  std::uint64_t offset = 0;
  bool movie = false;
  for (int boxes = 0; offset < size; ++boxes) {
    if (boxes >= kMaxBoxes) return "too many boxes for a video";
    unsigned char head[16];
    if (size - offset < 8 || !ReadAt(in, offset, head, 8)) return "the video is cut short";
    std::uint64_t box = BigEndian(head, 4);
    std::string type(reinterpret_cast<char*>(head + 4), 4);
    std::uint64_t header = 8;
    // A size of 1 means the real size is in the 8 bytes after the type, which makes the header 16
    // bytes long.
    if (box == 1) {
      if (size - offset < 16 || !ReadAt(in, offset, head, 16)) return "the video is cut short";
      box = BigEndian(head + 8, 8);
      header = 16;
    } else if (box == 0) {
      box = size - offset;  // runs to the end of the file
    }
    if (boxes == 0 && type != "ftyp") return "not a video (no MP4 \"ftyp\" box first)";
    // A box smaller than its own header could leave offset where it is or land inside the header;
    // this check keeps the walk moving forward.
    if (box < header) return "not a video (a broken MP4 box)";
    // Compared by subtraction, since offset + box could overflow with a 64-bit size from the file.
    if (box > size - offset) return "the video is cut short";
    if (type == "moov") movie = true;
    offset += box;
  }
  if (!movie) return "the video has no \"moov\" box";
  return {};
}

// An EBML variable-length number at offset: its value and its length in bytes; false when broken.
bool ReadVint(int in, std::uint64_t offset, bool keepMarker, std::uint64_t* value, int* length, bool* unknown) {
  // The leading zero bits of the first byte give the length, and the first 1 bit is the marker.
  // 0x40 0x20 has one leading zero, so it is 2 bytes long: 0x20 (32) without the marker, 0x4020
  // with it. A zero first byte is rejected before the loop, which would otherwise find no marker.
  unsigned char b[8];
  if (!ReadAt(in, offset, b, 1) || b[0] == 0) return false;
  int n = 1;
  while (!(b[0] & (0x80 >> (n - 1)))) ++n;
  if (n > 8 || (n > 1 && !ReadAt(in, offset + 1, b + 1, static_cast<std::size_t>(n - 1)))) return false;
  std::uint64_t v = keepMarker ? b[0] : (b[0] & (0xFF >> n));
  // All value bits set is the reserved form for "size unknown".
  bool allOnes = (b[0] & (0xFF >> n)) == (0xFF >> n);
  for (int i = 1; i < n; ++i) {
    v = (v << 8) | b[i];
    allOnes = allOnes && b[i] == 0xFF;
  }
  *value = v;
  *length = n;
  if (unknown) *unknown = allOnes;
  return true;
}

// The caller has already matched the first ID. With a 4-byte ID and the length byte 0x9F (31), the
// segment starts at 4 + 1 + 31 = 36. IDs keep their marker bit, as the constant compared below
// includes it; lengths drop it. Bytes after the segment are accepted.
std::string MatroskaProblem(int in, std::uint64_t size) {
  std::uint64_t id = 0, length = 0;
  int idBytes = 0, lengthBytes = 0;
  bool unknown = false;
  // The EBML header, then the segment that holds everything else.
  if (!ReadVint(in, 0, true, &id, &idBytes, nullptr) || !ReadVint(in, idBytes, false, &length, &lengthBytes, nullptr))
    return "the video is cut short";
  std::uint64_t segment = idBytes + lengthBytes + length;
  if (segment >= size) return "the video is cut short";
  if (!ReadVint(in, segment, true, &id, &idBytes, nullptr) || id != 0x18538067)
    return "not a video (no Matroska segment)";
  if (!ReadVint(in, segment + idBytes, false, &length, &lengthBytes, &unknown)) return "the video is cut short";
  // A segment written live has no size; its end cannot be checked.
  if (!unknown && segment + idBytes + lengthBytes + length > size) return "the video is cut short";
  return {};
}
}  // namespace

std::string VideoFileProblem(const std::string& path) {
  std::string problem;
  DataFile file = DataFile::Open(path, O_RDONLY, &problem);
  if (file.GetState() == DataFile::State::Refused) return "not a video (" + problem + ")";
  if (!file.IsOpen()) return "the file cannot be read";
  if (file.Size() <= 0) return "the file is empty";
  auto size = static_cast<std::uint64_t>(file.Size());
  int in = file.Fd();
  unsigned char magic[8];
  // Files under 8 bytes are read only as far as they go; the size tests below keep unread bytes of
  // magic from being used.
  if (!ReadAt(in, 0, magic, size < 8 ? static_cast<std::size_t>(size) : 8)) return "the file cannot be read";
  if (size >= 4 && BigEndian(magic, 4) == 0x1A45DFA3) return MatroskaProblem(in, size);
  if (size >= 8 && std::string(reinterpret_cast<char*>(magic + 4), 4) == "ftyp") return Mp4Problem(in, size);
  return "not a video (neither MP4 nor WebM/Matroska)";
}

// "Text/HTML; charset=utf-8" is reduced to "text/html" before comparing. Other types, even an
// empty one, pass.
std::string VideoTypeProblem(const std::string& contentType) {
  std::string type;
  for (char c : contentType) {
    if (c == ';') break;
    if (c != ' ' && c != '\t') type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (type == "text/html" || type == "application/xhtml+xml") return "the server sent a web page, not a video";
  return {};
}
