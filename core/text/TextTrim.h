#pragma once
// Trimming of texts typed or configured by the operator: a code, name or password of an operator
// (PasswordHash.h) and a folder named in cw.ini (StartUp.h) lose the blanks and control
// characters at both ends, and nothing else.

#include <QString>

// `text` without the characters at both ends that are blanks or controls: every character up to
// U+0020, every other space (QChar::isSpace, such as U+3000 and U+00A0) and every other control
// character.  Characters inside the text are kept.
QString TrimBlanksAndControls(const QString& text);
