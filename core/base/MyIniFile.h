#pragma once
// cw.ini, the configuration file beside the program, and the routines through which every
// window reads and writes it.  Each call opens the file, performs one operation and closes it:
// nothing is cached, so a value written anywhere (or by another copy of the program, or by hand)
// is seen at the next read.
//
// Layout: "[Section]" lines open sections, "Key=Value" lines set keys, a line whose first
// non-blank character is ";" is a comment and never a key.  Section and key names match without
// regard to letter case; blanks around a value are dropped when it is read; a value read is at
// most 2047 GBK bytes.  Files are UTF-8; a file that is not valid UTF-8 is read as GBK, the
// whole file in one encoding.  A write puts the whole file back in one encoding: GBK when the
// result still reads as GBK, else UTF-8 (a GBK file whose bytes would all be valid UTF-8 after
// the write is converted), so a write never changes what the other keys read.  A write keeps every
// other line, comment and line ending as it was and replaces the file through a temporary file in
// the same folder, so a failed write leaves it untouched.

#include <QString>

// Full name of cw.ini: the program's folder followed by "cw.ini" (letter case kept).
QString GetCwIniName();

// True when cw.ini exists beside the program.  When it does not and `showMsg` is true, first
// shows "配置文件<name> 文件不存在！".
bool CwIniExists(bool showMsg);

// Value of `ident` in `section`, or `defaultValue` when the file, the section or the key is
// missing (or the file cannot be read).  A key present with an empty value reads as "".
QString IniReadString(const QString& fileName, const QString& section, const QString& ident,
                      const QString& defaultValue);

// Sets the key, creating the file and the section when they are missing.  Line breaks in
// `value` become blanks (a value can never add lines).  Returns false, with the reason in
// `*error`, when the file cannot be written, an existing file cannot be read in full, or a name
// is not usable (empty, or holding a line break, "=" in a key or "]" in a section); the file is
// then unchanged.
[[nodiscard]] bool IniWriteString(const QString& fileName, const QString& section,
                                  const QString& ident, const QString& value,
                                  QString* error = nullptr);

// True when the section holds the key, even with an empty value.
bool IniValueExists(const QString& fileName, const QString& section, const QString& ident);

// Removes the key; a missing file, section or key is not an error.  Returns false, with the
// reason in `*error`, only when the file had the key and could not be rewritten.
[[nodiscard]] bool IniDeleteKey(const QString& fileName, const QString& section,
                                const QString& ident, QString* error = nullptr);
