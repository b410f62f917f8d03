#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Strict decoding of GBK (code page 936) text. Damaged input is an error, never silently dropped or
// replaced characters: a byte that cannot start a character (0xFF), a lead byte without its trail
// (also at the end), a pair that the code page does not map or maps into the user-defined areas, and
// UTF-8 text sent in its place.
namespace GbkText {

// Whether every byte belongs to a well-formed one- or two-byte GBK character.
bool isWellFormed(QByteArrayView bytes);

// Whether the bytes look like UTF-8 sent instead of GBK: valid UTF-8 with at least one sequence of three
// or more bytes, read as GBK pairs of which at least one lies outside GB2312. Real GBK text hardly ever is
// valid UTF-8, and when it is, its pairs lie in GB2312 (the characters of names).
bool looksLikeUtf8(QByteArrayView bytes);

// The decoded text, or nothing when the bytes are damaged; error (when given) says why.
std::optional<QString> decode(QByteArrayView bytes, QString *error = nullptr);

} // namespace GbkText
