// Small text functions shared by the UI string table and the default-settings text.
//
// Wide strings are UTF-16 (16-bit units, as on Windows); 8-bit strings are the ANSI texts the
// window functions take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decodes one UTF-16 unit from UTF-8 at *cursor and advances the cursor; never reads at or past
// `end` and always advances by at least one byte while *cursor < end.
// - The byte-order mark EF BB BF, wherever it stands, yields 0.
// - One-, two- and three-byte forms yield their unit; continuation bytes are not validated.
// - A form cut short by the end, a stray continuation byte, a byte F8..FF or a four-byte form
//   (which no single UTF-16 unit can hold) yields U+FFFD; a four-byte form is consumed whole.
// At the end (*cursor >= end) it yields 0 and leaves the cursor.
char16_t DecodeUtf8Char(const uint8_t** cursor, const uint8_t* end);

// Reads one line of UTF-8 text: units up to and including the next LF, or up to `end`. The
// result holds neither CR, LF nor the 0 units of byte-order marks.
std::u16string ReadUtf8Line(const uint8_t** cursor, const uint8_t* end);

// The low byte of each UTF-16 unit: characters above U+00FF do not survive.
std::string NarrowString(std::u16string_view text);

// Copies with 'A'..'Z' lowered; every other byte or unit (0x80 and up included) is left alone.
std::string ToLowerAscii(std::string_view text);
std::u16string ToLowerAsciiWide(std::u16string_view text);

// The data of resource "CustomData" `id` of the running program. False (and null, 0) when the
// resource is missing. The data belongs to the program image: never freed.
bool FindCustomData(int id, const uint8_t** data, uint32_t* size);
