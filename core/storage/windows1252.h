#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace keldo {

// The character a Windows-1252 byte stands for. The five bytes the code page leaves undefined stand
// for the control character of the same number, so every byte maps to a different character.
QChar fromwindows1252(unsigned char byte);
// The byte of a character in Windows-1252, or -1 when the code page has no such character.
int towindows1252(QChar c);
// Byte by byte, as above.
QString decodewindows1252(const QByteArray &bytes);

} // namespace keldo
