#pragma once
// The recovery file: the items of the unsaved changes, as the document
// format writes them, between a header that says how many there are and
// check lines that seal each stretch of items, so that a file cut short or
// altered on the disk is known for what it is, and only the items it still
// holds intact are given back:
//
//   #Tickora recovery 1 <count>     CR LF
//   <up to kRecoveryBlockItems item lines, "0" or "1" and the caption>
//   #<CRC-32 of the bytes since the last check line (the first: since the
//    file's start, header and all), 8 small hex digits> CR LF
//   ... (a check line after every full stretch, and after the last one;
//        an empty list has one, sealing the header)
//
// A stretch is given back only whole and sealed; an intact file is one whose
// every stretch is, with as many items as its header says and nothing more.
// Files written before the header existed hold the item lines alone; every
// one of their lines starts with a flag, so a file that starts with one is
// read as a document, as it always was. An empty file is none of ours.
#include "document/DocumentFormat.h"

#include <QByteArrayView>
#include <QString>

// Items sealed by one check line: a damaged byte costs no more than these.
inline constexpr int kRecoveryBlockItems = 16;

// What a recovery file gives back.
struct RecoveryContents {
    DocumentTexts items;  // the items still readable, in their order
    qsizetype total = 0;  // the items it was written with, as far as it still says
    bool damaged = false; // cut short, altered, or no recovery file at all
};

// Writes `items` as the recovery file at `path` (a symbolic link there is
// refused); raises EFCreateError or EWriteError as writeDocument does, the
// old file then left as it was.
void writeRecoveryFile(const QString& path, const DocumentTexts& items);
// Reads the recovery file at `path`; raises EFOpenError ("Cannot open file
// <path> (<why>)") when it cannot be read, as readDocumentTexts does.
RecoveryContents readRecoveryFile(const QString& path);
// The same from the bytes of a file in this format (one that does not start with a flag).
RecoveryContents parseRecoveryFile(QByteArrayView bytes);
// "damaged: 3 of 40 items readable"
QString recoveryDamage(const RecoveryContents& contents);
