/*
 * Tests a byte span against a fixed table of format signatures and answers the content type of the
 * first one that matches, or nothing. Each is_* predicate reads only leading bytes or fixed
 * offsets (8, 34, 257, or an offset read from the data), and it checks the length it needs before
 * it reads, so any span can be passed, including an empty one. The helpers starts_with, be32,
 * le32, riff and ftyp do the byte work. sniff_content_type walks kSignatures in order, so when two
 * predicates could accept the same bytes, the earlier entry decides.
 */
#include "context/content_sniffer.h"

#include <array>
#include <initializer_list>

#include "base/ascii.h"

namespace appshell::context {
namespace {

using ByteView = std::span<const std::uint8_t>;

// Answers false when the span is too short to hold the whole signature at `at`. Callers can
// therefore test any offset without checking the length first.
bool starts_with(ByteView b, std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  std::size_t i = at;
  for (const std::uint8_t s : sig) {
    if (b[i++] != s) return false;
  }
  return true;
}

// Compares bytes as unsigned values. A string literal passed here loses its terminating NUL, so a
// signature that needs a trailing zero byte must give its length explicitly, as the SQLite one
// does.
bool starts_with(ByteView b, std::string_view sig, std::size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i) {
    if (b[at + i] != static_cast<std::uint8_t>(sig[i])) return false;
  }
  return true;
}

// Reads big-endian with no bounds check. Each caller first makes sure the four bytes exist: ftyp
// needs 12 bytes, is_macho 8, is_eot 36 and is_pe 0x40.
std::uint32_t be32(ByteView b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Example: the bytes 01 00 02 00 read as 0x00020001.
std::uint32_t le32(ByteView b, std::size_t at) {
  return (std::uint32_t{b[at + 3]} << 24) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 1]} << 8) | b[at];
}

// RIFF container of the given form type ("WEBP", "WAVE", "AVI ").
bool riff(ByteView b, std::string_view form) { return starts_with(b, "RIFF") && starts_with(b, form, 8); }

// ISO base media file: a first box "ftyp" whose size is sane; `brand` its major brand.
bool ftyp(ByteView b, std::string_view& brand) {
  // A zero first byte keeps the declared box size below 2^24, and sizes under 8 are refused. The
  // brand view points into `b`, so it is valid only while those bytes are.
  if (b.size() < 12 || !starts_with(b, "ftyp", 4) || b[0] != 0) return false;
  const std::uint32_t size = be32(b, 0);
  if (size < 8) return false;
  brand = std::string_view(reinterpret_cast<const char*>(b.data() + 8), 4);
  return true;
}

// The comparison is an exact four-byte match, so trailing spaces in candidates such as "M4A " must
// be present in the data.
bool ftyp_brand_in(ByteView b, std::initializer_list<std::string_view> brands) {
  std::string_view brand;
  if (!ftyp(b, brand)) return false;
  for (const auto candidate : brands) {
    if (brand == candidate) return true;
  }
  return false;
}

// --- images ---
bool is_png(ByteView b) { return starts_with(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }
bool is_jpeg(ByteView b) { return starts_with(b, {0xFF, 0xD8, 0xFF}); }
bool is_gif(ByteView b) { return starts_with(b, "GIF87a") || starts_with(b, "GIF89a"); }
bool is_webp(ByteView b) { return riff(b, "WEBP"); }
bool is_bmp(ByteView b) {
  // "BM", the file size, then two reserved 16-bit fields that are zero.
  return b.size() >= 14 && starts_with(b, "BM") && b[6] == 0 && b[7] == 0 && b[8] == 0 && b[9] == 0;
}
// Bytes 4 and 5 must not both be zero. Either one being nonzero is enough.
bool is_ico(ByteView b) { return b.size() >= 6 && starts_with(b, {0, 0, 1, 0}) && (b[4] | b[5]) != 0; }
bool is_tiff(ByteView b) { return starts_with(b, {'I', 'I', 0x2A, 0}) || starts_with(b, {'M', 'M', 0, 0x2A}); }
bool is_avif(ByteView b) { return ftyp_brand_in(b, {"avif", "avis"}); }
bool is_heif(ByteView b) { return ftyp_brand_in(b, {"heic", "heix", "heim", "heis", "mif1", "msf1"}); }
bool is_jxl(ByteView b) {
  return starts_with(b, {0xFF, 0x0A}) || starts_with(b, {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A});
}
bool is_icns(ByteView b) { return b.size() >= 8 && starts_with(b, "icns") && b[4] == 0; }
bool is_psd(ByteView b) { return starts_with(b, {'8', 'B', 'P', 'S', 0, 1}); }

// --- audio ---
bool is_mp3(ByteView b) {
  // An ID3v2 tag: "ID3", major version 2 to 4, revision below 0xFF.
  if (b.size() >= 10 && starts_with(b, "ID3") && b[3] >= 2 && b[3] <= 4 && b[4] != 0xFF) return true;
  // Or an MPEG audio frame header: 11 sync bits, a valid version and layer,
  // a bitrate index that is not "bad", a sample-rate index that is not reserved.
  if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
  // Example: b[1] = 0xFB gives version (0xFB >> 3) & 3 = 3 and layer (0xFB >> 1) & 3 = 1, so the
  // frame is accepted when the bitrate and rate fields allow.
  const int version = (b[1] >> 3) & 3;
  const int layer = (b[1] >> 1) & 3;
  const int bitrate = (b[2] >> 4) & 15;
  const int rate = (b[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}
// The mask accepts b[1] of 0xF0, 0xF1, 0xF8 or 0xF9. Each of these has layer bits 0, which is_mp3
// refuses even though it is tried first, so such frames fall through to this entry.
bool is_aac(ByteView b) { return b.size() >= 7 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0; }
bool is_ogg(ByteView b) { return starts_with(b, {'O', 'g', 'g', 'S', 0}); }
bool is_flac(ByteView b) { return starts_with(b, "fLaC"); }
bool is_wav(ByteView b) { return riff(b, "WAVE"); }
// The form type at offset 8 must be either "AIFF" or "AIFC".
bool is_aiff(ByteView b) { return starts_with(b, "FORM") && (starts_with(b, "AIFF", 8) || starts_with(b, "AIFC", 8)); }
bool is_midi(ByteView b) { return starts_with(b, {'M', 'T', 'h', 'd', 0, 0, 0, 6}); }
bool is_m4a(ByteView b) { return ftyp_brand_in(b, {"M4A ", "M4B "}); }

// --- video ---
bool is_mp4(ByteView b) {
  // The avif and heif brands are tested among the images before this entry is reached, and the m4a
  // brands among the audio formats, so none of them appears in this list.
  return ftyp_brand_in(b, {"isom", "iso2", "iso3", "iso4", "iso5", "iso6", "mp41", "mp42", "mp71", "avc1", "dash",
                           "M4V ", "M4VH", "M4VP", "mmp4", "MSNV", "NDAS", "NDSC", "NDSH", "NDSM", "NDSP", "NDSS",
                           "NDXC", "NDXH", "NDXM", "NDXP", "NDXS", "F4V ", "F4P ", "av01"});
}
// The brand must be exactly "qt" followed by two spaces.
bool is_quicktime(ByteView b) { return ftyp_brand_in(b, {"qt  "}); }
bool is_3gp(ByteView b) {
  std::string_view brand;
  // Any brand whose first three bytes are "3gp" matches, such as "3gp4" or "3gp5".
  return ftyp(b, brand) && brand.substr(0, 3) == "3gp";
}
// EBML header; its DocType element (0x42 0x82, a size byte, the text) names the flavour.
std::string_view ebml_doctype(ByteView b) {
  // Example: after the four header bytes, the run 0x42 0x82 0x84 'w' 'e' 'b' 'm' gives len 0x84 &
  // 0x7F = 4, so the answer is "webm".
  if (!starts_with(b, {0x1A, 0x45, 0xDF, 0xA3})) return {};
  // Only the first 64 bytes are searched, or fewer if the span is shorter. The loop bound i + 3 <
  // limit keeps b[i + 2] readable.
  const std::size_t limit = b.size() < 64 ? b.size() : 64;
  for (std::size_t i = 4; i + 3 < limit; ++i) {
    if (b[i] == 0x42 && b[i + 1] == 0x82) {
      const std::size_t len = b[i + 2] & 0x7F;  // a one-byte size: 0x80 | length
      // The first 0x42 0x82 pair found ends the search. If its size byte lacks the high bit, or
      // the text would run past the end of `b`, the answer is empty.
      if ((b[i + 2] & 0x80) && i + 3 + len <= b.size())
        return std::string_view(reinterpret_cast<const char*>(b.data() + i + 3), len);
      return {};
    }
  }
  return {};
}
// An empty view equals neither name, so EBML without a readable DocType is claimed by neither
// entry.
bool is_webm(ByteView b) { return ebml_doctype(b) == "webm"; }
bool is_matroska(ByteView b) { return ebml_doctype(b) == "matroska"; }
bool is_avi(ByteView b) { return riff(b, "AVI "); }
bool is_flv(ByteView b) { return starts_with(b, {'F', 'L', 'V', 1}); }
bool is_mpeg(ByteView b) { return starts_with(b, {0, 0, 1, 0xBA}) || starts_with(b, {0, 0, 1, 0xB3}); }
bool is_asf(ByteView b) { return starts_with(b, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11}); }

// --- fonts ---
bool is_woff(ByteView b) { return starts_with(b, "wOFF"); }
bool is_woff2(ByteView b) { return starts_with(b, "wOF2"); }
bool is_ttf(ByteView b) { return starts_with(b, {0, 1, 0, 0, 0}); }
bool is_otf(ByteView b) { return starts_with(b, {'O', 'T', 'T', 'O', 0}); }
// The version field is read little-endian from offset 8, after the 36-byte length check has
// passed.
bool is_eot(ByteView b) {
  // Embedded OpenType: the magic number 0x504C at offset 34 and a known version.
  if (b.size() < 36 || b[34] != 'L' || b[35] != 'P') return false;
  const std::uint32_t version = le32(b, 8);
  return version == 0x00010000 || version == 0x00020001 || version == 0x00020002;
}

// --- archives ---
bool is_zip(ByteView b) {
  return starts_with(b, {'P', 'K', 3, 4}) || starts_with(b, {'P', 'K', 5, 6}) || starts_with(b, {'P', 'K', 7, 8});
}
bool is_gzip(ByteView b) { return starts_with(b, {0x1F, 0x8B, 0x08}); }
bool is_bzip2(ByteView b) {
  // Byte 3 must be an ASCII digit from '1' to '9', and one of the two six-byte markers must start
  // at offset 4.
  return b.size() >= 10 && starts_with(b, "BZh") && b[3] >= '1' && b[3] <= '9' &&
         (starts_with(b, {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}, 4) || starts_with(b, {0x17, 0x72, 0x45, 0x38, 0x50, 0x90}, 4));
}
bool is_xz(ByteView b) { return starts_with(b, {0xFD, '7', 'z', 'X', 'Z', 0}); }
bool is_7z(ByteView b) { return starts_with(b, {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}); }
bool is_zstd(ByteView b) { return starts_with(b, {0x28, 0xB5, 0x2F, 0xFD}); }
bool is_rar(ByteView b) { return starts_with(b, {'R', 'a', 'r', '!', 0x1A, 0x07}); }
// POSIX "ustar" NUL, or the GNU form "ustar" space space NUL: a text with "ustar "
// at that place is no archive.
bool is_tar(ByteView b) {
  // Because the tests start at offset 257, the POSIX form needs at least 263 bytes and the GNU
  // form at least 265.
  return starts_with(b, {'u', 's', 't', 'a', 'r', 0}, 257) || starts_with(b, {'u', 's', 't', 'a', 'r', ' ', ' ', 0}, 257);
}
bool is_lz4(ByteView b) { return starts_with(b, {0x04, 0x22, 0x4D, 0x18}); }
bool is_ar(ByteView b) { return starts_with(b, "!<arch>\n"); }
bool is_cab(ByteView b) { return starts_with(b, {'M', 'S', 'C', 'F', 0, 0, 0, 0}); }
bool is_rpm(ByteView b) { return starts_with(b, {0xED, 0xAB, 0xEE, 0xDB}); }

// --- documents and data ---
bool is_pdf(ByteView b) { return starts_with(b, "%PDF-"); }
bool is_postscript(ByteView b) { return starts_with(b, "%!PS-Adobe-"); }
bool is_rtf(ByteView b) { return starts_with(b, "{\\rtf"); }
// The explicit length 16 makes the trailing NUL part of the comparison.
bool is_sqlite(ByteView b) { return starts_with(b, std::string_view("SQLite format 3\0", 16)); }
bool is_ole(ByteView b) { return starts_with(b, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}); }

// --- executables ---
bool is_wasm(ByteView b) { return starts_with(b, {0, 'a', 's', 'm', 1, 0, 0, 0}); }
// Byte 4 must be 1 or 2. The check starts_with(…) runs first, so b[4] is read only when more than
// 4 bytes exist.
bool is_elf(ByteView b) { return starts_with(b, {0x7F, 'E', 'L', 'F'}) && b.size() > 4 && (b[4] == 1 || b[4] == 2); }
bool is_macho(ByteView b) {
  // The prefix 0xCA 0xFE 0xBA 0xBE is shared with is_java_class, and the big-endian word at offset
  // 4 decides between them. Values 1 to 44 belong here, 45 and above to is_java_class, and 0 to
  // neither.
  return starts_with(b, {0xFE, 0xED, 0xFA, 0xCE}) || starts_with(b, {0xFE, 0xED, 0xFA, 0xCF}) ||
         starts_with(b, {0xCE, 0xFA, 0xED, 0xFE}) || starts_with(b, {0xCF, 0xFA, 0xED, 0xFE}) ||
         (b.size() >= 8 && starts_with(b, {0xCA, 0xFE, 0xBA, 0xBE}) && be32(b, 4) > 0 && be32(b, 4) < 45);
}
bool is_java_class(ByteView b) { return b.size() >= 8 && starts_with(b, {0xCA, 0xFE, 0xBA, 0xBE}) && be32(b, 4) >= 45; }
bool is_pe(ByteView b) {
  // "MZ", and the offset at 0x3C names a "PE\0\0" header within the bytes.
  if (b.size() < 0x40 || !starts_with(b, "MZ")) return false;
  const std::uint32_t offset = le32(b, 0x3C);
  // The size is at least 0x40 here, so b.size() - 4 is at least 0x3C. Example: an offset of 0x80
  // in a 0x200-byte span needs "PE\0\0" at bytes 0x80 to 0x83.
  return offset >= 0x40 && offset <= b.size() - 4 && starts_with(b, {'P', 'E', 0, 0}, offset);
}
bool is_dex(ByteView b) { return starts_with(b, {'d', 'e', 'x', '\n'}) && b.size() >= 8 && b[7] == 0; }

// --- text ---
bool is_whitespace(std::uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// The byte-order mark is skipped only at the very start and only once, with whitespace skipped
// after it. Example: EF BB BF 20 3C leaves a view starting at '<'. Whitespace before the mark
// stops the mark from being skipped.
ByteView skip_bom_and_whitespace(ByteView b) {
  std::size_t i = 0;
  if (starts_with(b, {0xEF, 0xBB, 0xBF})) i = 3;
  while (i < b.size() && is_whitespace(b[i])) ++i;
  return b.subspan(i);
}

bool matches_ascii_case_insensitive(ByteView b, std::string_view upper) {
  // Views the bytes as characters so the ASCII case-insensitive prefix test can compare them
  // against the upper-case patterns.
  return ascii::starts_with_ignoring_case(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), upper);
}

// Short patterns such as "<B" and "<P" do not shadow longer ones. The byte after a pattern must be
// a space or '>', so "<BODY>" fails "<B" but passes "<BODY".
constexpr std::array<std::string_view, 17> kHtmlPatterns = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV",  "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR", "<P",   "<!--",
};

// Example: "<p>" matches "<P" followed by '>' and is HTML. "<pre>" matches "<P" but is followed by
// 'r', no other pattern fits, and it is not HTML.
bool is_html(ByteView b) {
  const ByteView t = skip_bom_and_whitespace(b);
  for (const auto pattern : kHtmlPatterns) {
    // At least one byte must follow the pattern, so data ending right after "<HTML" is not treated
    // as HTML.
    if (t.size() > pattern.size() && matches_ascii_case_insensitive(t, pattern)) {
      const std::uint8_t next = t[pattern.size()];
      if (next == 0x20 || next == 0x3E) return true;  // a tag-terminating byte
    }
  }
  return false;
}

// The "<?xml" comparison is case-sensitive, and no particular byte has to follow it.
bool is_xml(ByteView b) { return starts_with(skip_bom_and_whitespace(b), "<?xml"); }

struct Signature {
  bool (*matches)(ByteView);
  std::string_view contentType;
};

// Order matters where two signatures overlap: is_mp3 runs before is_aac, and the two text checks
// run last, after every binary signature.
constexpr Signature kSignatures[] = {
    // images
    {is_png, "image/png"},
    {is_jpeg, "image/jpeg"},
    {is_gif, "image/gif"},
    {is_webp, "image/webp"},
    {is_bmp, "image/bmp"},
    {is_ico, "image/vnd.microsoft.icon"},
    {is_tiff, "image/tiff"},
    {is_avif, "image/avif"},
    {is_heif, "image/heif"},
    {is_jxl, "image/jxl"},
    {is_icns, "image/x-icns"},
    {is_psd, "image/vnd.adobe.photoshop"},
    // audio
    {is_mp3, "audio/mpeg"},
    {is_aac, "audio/aac"},
    {is_ogg, "audio/ogg"},
    {is_flac, "audio/x-flac"},
    {is_wav, "audio/x-wav"},
    {is_aiff, "audio/x-aiff"},
    {is_midi, "audio/midi"},
    {is_m4a, "audio/m4a"},
    // video
    {is_mp4, "video/mp4"},
    {is_quicktime, "video/quicktime"},
    {is_3gp, "video/3gpp"},
    {is_webm, "video/webm"},
    {is_matroska, "video/x-matroska"},
    {is_avi, "video/x-msvideo"},
    {is_flv, "video/x-flv"},
    {is_mpeg, "video/mpeg"},
    {is_asf, "video/x-ms-asf"},
    // fonts
    {is_woff, "application/font-woff"},
    {is_woff2, "application/font-woff"},
    {is_ttf, "application/font-sfnt"},
    {is_otf, "application/font-sfnt"},
    {is_eot, "application/octet-stream"},
    // archives
    {is_zip, "application/zip"},
    {is_gzip, "application/gzip"},
    {is_bzip2, "application/x-bzip2"},
    {is_xz, "application/x-xz"},
    {is_7z, "application/x-7z-compressed"},
    {is_zstd, "application/zstd"},
    {is_rar, "application/vnd.rar"},
    {is_tar, "application/x-tar"},
    {is_lz4, "application/x-lz4"},
    {is_ar, "application/x-unix-archive"},
    {is_cab, "application/vnd.ms-cab-compressed"},
    {is_rpm, "application/x-rpm"},
    // documents and data
    {is_pdf, "application/pdf"},
    {is_postscript, "application/postscript"},
    {is_rtf, "application/rtf"},
    {is_sqlite, "application/vnd.sqlite3"},
    {is_ole, "application/x-ole-storage"},
    // executables
    {is_wasm, "application/wasm"},
    {is_elf, "application/x-executable"},
    {is_macho, "application/x-mach-binary"},
    {is_java_class, "application/java"},
    {is_pe, "application/vnd.microsoft.portable-executable"},
    {is_dex, "application/vnd.android.dex"},
    // text
    {is_html, "text/html"},
    {is_xml, "text/xml"},
};

}  // namespace

// Answers the first matching entry's type. The views refer to string literals, so the answer
// outlives `bytes`. Empty input matches no entry and yields nothing.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
  for (const Signature& s : kSignatures) {
    if (s.matches(bytes)) return s.contentType;
  }
  return std::nullopt;
}

}  // namespace appshell::context
