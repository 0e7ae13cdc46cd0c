#pragma once
// Conversions between the model's UTF-16 text and UTF-8 files, in one place.
#include <string>
#include <string_view>

namespace quadrell {

// Malformed UTF-8 sequences become U+FFFD; nothing is dropped silently.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Appends one code point as UTF-8; surrogates (which UTF-8 cannot carry) as U+FFFD.
void AppendUtf8CodePoint(std::string& out, char32_t codePoint);

// How much of the text, from its start, is well-formed UTF-8 (what
// Utf8ToUtf16 takes without a U+FFFD). When the text ends inside a sequence
// that is well-formed so far, `incomplete` is set: more bytes may finish it.
// `nonAscii` is set when the well-formed part holds bytes above 0x7F.
size_t ValidUtf8Length(std::string_view text, bool* incomplete = nullptr, bool* nonAscii = nullptr);

// The character a byte of a Windows-1252 text stands for. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// control characters of the same number.
char16_t Windows1252Character(unsigned char byte);
// Appends Windows-1252 text as UTF-8.
void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes);

// ASCII-only widening and narrowing, for texts known to be ASCII (numbers, keys).
std::u16string AsciiToUtf16(std::string_view text);
void AppendAscii(std::u16string& out, std::string_view text);

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The halves of a UTF-16 surrogate pair, which belong together as one character.
inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// 0-15 for 0-9, A-F and a-f; -1 for any other character.
inline int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace quadrell
