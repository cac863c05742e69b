#pragma once
// A subject ID as the operator typed it is any text: it may be long, hold letters of any
// script, path separators, "..", control or text-direction characters pasted with it.
// Wherever it becomes part of a file or folder name (kept results, recordings, journals,
// packages, the upload folder) it goes through subjectFileName(), so that every name the
// station makes is one plain name inside its own folder. The results files keep the ID
// exactly as typed.

#include <QString>

// The longest name part subjectFileName() gives, in UTF-8 bytes: far below the 255 bytes a
// file name may have, leaving room for the prefix, session, time and running number.
inline constexpr int MaxSubjectFileNameBytes = 96;

enum class SubjectSpaces { Keep, Drop };

// `subject` as one part of a file name: every letter and digit kept (any script, UTF-8);
// path separators, characters that some file systems refuse (: * ? " < > |), control,
// format and text-direction characters, "..", a leading dot and unpaired surrogates become
// '_'; white space stays as a plain space (or is dropped with SubjectSpaces::Drop). A name
// longer than MaxSubjectFileNameBytes is cut at a whole character and ends in '~' and eight
// hex digits of a hash of the whole ID, so that two long IDs stay apart. Never empty.
QString subjectFileName(const QString& subject, SubjectSpaces spaces = SubjectSpaces::Keep);
