/*
 * Converts text between UTF-8, UTF-16, ASCII and Windows-1252, and measures how much of a byte
 * string is well-formed UTF-8. Decoding replaces malformed input with U+FFFD instead of stopping.
 * Utf16ToUtf8 and AppendWindows1252AsUtf8 both encode each non-ASCII character through
 * AppendUtf8CodePoint, so surrogates are replaced in one place. ValidUtf8Length applies the same
 * acceptance rules as Utf8ToUtf16 without building any output.
 */
#include "value/Unicode.h"

#include <cstdint>
#include <cstring>

namespace quadrell {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Each UTF-16 unit comes from at least one input byte, and a four-byte sequence gives two units,
  // so the output never needs more units than the input has bytes.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte sets how many continuation bytes follow and the smallest code point that
    // length may encode. For example, C0 80 decodes to 0, which is below 0x80, so it is rejected
    // as overlong.
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
      minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
      minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
      minimum = 0x10000;
    } else {
      // A stray continuation byte or a lead byte from F8 to FF gives one U+FFFD per byte.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (s[j] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[j] & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates, so ED A0 80 (U+D800)
    // fails.
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // Skip the lead byte and the continuation bytes that belonged to it.
      out.push_back(0xFFFD);
      ++i;
      while (i < j && i < n && (s[i] & 0xC0) == 0x80) ++i;
      continue;
    }
    i = j;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which gives D83D and then DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // A high surrogate joins the next unit only when that unit is a low surrogate; otherwise each
    // unit is encoded on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // A lone surrogate becomes U+FFFD there.
    AppendUtf8CodePoint(out, cp);
  }
  return out;
}

std::u16string AsciiToUtf16(std::string_view text) {
  std::u16string out;
  AppendAscii(out, text);
  return out;
}

void AppendAscii(std::u16string& out, std::string_view text) {
  size_t old = out.size();
  out.resize(old + text.size());
  // The cast to unsigned char widens bytes above 0x7F to U+0080..U+00FF instead of sign-extending
  // them.
  for (size_t i = 0; i < text.size(); ++i) out[old + i] = static_cast<unsigned char>(text[i]);
}

void AppendUtf8CodePoint(std::string& out, char32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

size_t ValidUtf8Length(std::string_view text, bool* incomplete, bool* nonAscii) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  bool sawHigh = false;
  auto finish = [&](size_t length, bool cut) {
    if (incomplete) *incomplete = cut;
    if (nonAscii) *nonAscii = sawHigh;
    return length;
  };
  while (i < n) {
    // Plain ASCII, the bulk of most files, 32 bytes at a time.
    while (i + 32 <= n) {
      uint64_t a, b, c, d;
      std::memcpy(&a, s + i, 8);
      std::memcpy(&b, s + i + 8, 8);
      std::memcpy(&c, s + i + 16, 8);
      std::memcpy(&d, s + i + 24, 8);
      // A set high bit in any of the 32 bytes leaves the fast loop, and the byte-by-byte checks
      // find which byte it was.
      if ((a | b | c | d) & 0x8080808080808080ull) break;
      i += 32;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The second byte's range rules out overlong forms, surrogates and
    // code points beyond U+10FFFF, as in the Unicode standard's table.
    int extra;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are missing from the two-byte range because they could only start overlong forms.
    // A continuation byte or a byte from F5 to FF in lead position ends the valid prefix there.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return finish(i, false);
    }
    for (int k = 1; k <= extra; ++k) {
      // When the text ends mid-sequence, the returned length stops before the lead byte, so a
      // caller can keep those bytes for the next chunk.
      if (i + k >= n) return finish(i, true);
      unsigned char next = s[i + k];
      // Only the second byte has a narrowed range; the later ones only need the 10xxxxxx pattern.
      bool ok = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
      if (!ok) return finish(i, false);
    }
    sawHigh = true;
    i += static_cast<size_t>(extra) + 1;
  }
  return finish(n, false);
}

char16_t Windows1252Character(unsigned char byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Only 0x80..0x9F differ from Latin-1; every other byte maps to the code point of the same
  // number.
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes) {
  // Reserves one and a half times the input, since each of these bytes encodes to two or three
  // UTF-8 bytes.
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  for (char b : bytes) {
    auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80) {
      out.push_back(b);
    } else {
      AppendUtf8CodePoint(out, Windows1252Character(byte));
    }
  }
}

}  // namespace quadrell
