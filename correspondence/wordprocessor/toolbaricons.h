#pragma once

#include <QIcon>
#include <QString>

namespace keldo {

// The word processor's toolbar pictures, drawn here so the program ships no image files. The key
// is the button's ("New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Bold", "Italic",
// "Underline", "Align Left", "Center", "Align Right"); an unknown key gives an empty icon.
// Each icon holds a 16 by 16 picture and a 32 by 32 one for screens with twice the pixels.
QIcon toolbaricon(const QString &key);

} // namespace keldo
