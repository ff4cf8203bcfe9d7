#pragma once
// The bytes of text files: Windows-1252 decoding, UTF-8 validation (whole or
// piece by piece) and finding line ends, shared by the readers that hold a
// whole line and the one that must not.
#include <QByteArrayView>
#include <QString>

// Windows-1252, every byte one character; the five undefined bytes keep the
// code point Latin-1 gives them.
QString decodeCp1252(QByteArrayView bytes);

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// The same check over text that comes in pieces, split anywhere.
class Utf8Validator {
public:
    // False from the first byte that cannot be UTF-8 on.
    bool feed(QByteArrayView bytes);
    // True when the text so far is valid and ends on a whole character.
    bool complete() const { return m_valid && m_more == 0; }
    bool valid() const { return m_valid; }

private:
    bool m_valid = true;
    int m_more = 0;                         // continuation bytes still due
    unsigned char m_lo = 0x80, m_hi = 0xBF; // allowed range of the next one
};

// Position of the next CR or LF at or after p, or end.
const char* findLineEnd(const char* p, const char* end);
