#pragma once
// Platform layer: the file version of the program.  The program file carries its version as a
// marker compiled into it (TAVRIX_FILE_VERSION_MARKER, placed by main.cpp), so the setup program
// can read the version of an installed program from the file without running it: the text
// "TavrixFileVersion=" followed by the four numbers joined by "." and a closing ";".

#include <QByteArray>
#include <QString>

struct FileVersion {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;
};

// The version of this build of the program (3.85.2015.7).  A new release raises the major and
// minor numbers together with the setup program's own version (setup/SetupChecks.h).
inline constexpr FileVersion kProgramFileVersion{3, 85, 2015, 7};

#define TAVRIX_FILE_VERSION_MARKER "TavrixFileVersion=3.85.2015.7;"

// The marker text for a version (tests make program files of other versions with it).
QByteArray FileVersionMarker(const FileVersion& version);

// The version that the file at `path` carries: the first well-formed marker in it (four
// numbers of 0 to 65535).  All four numbers are 0 when the file cannot be read or carries no
// marker.
FileVersion ReadFileVersion(const QString& path);
