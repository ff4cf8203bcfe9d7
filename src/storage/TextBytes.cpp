#include "storage/TextBytes.h"

#include <array>
#include <cstring>

namespace {

// Windows-1252 for 0x80..0x9F; the five undefined bytes keep the code point
// Latin-1 gives them, so every byte still decodes to something.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString decodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

bool Utf8Validator::feed(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (m_valid && p != end) {
        if (m_more == 0) {
            // Runs of ASCII 8 bytes at a time.
            if (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if ((word & 0x8080808080808080ull) == 0) {
                    p += 8;
                    continue;
                }
            }
            const unsigned char b = *p++;
            if (b < 0x80)
                continue;
            m_lo = 0x80;
            m_hi = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_more = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_more = 2;
                if (b == 0xE0)
                    m_lo = 0xA0;
                else if (b == 0xED)
                    m_hi = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_more = 3;
                if (b == 0xF0)
                    m_lo = 0x90;
                else if (b == 0xF4)
                    m_hi = 0x8F;
            } else {
                m_valid = false;
            }
            continue;
        }
        const unsigned char b = *p++;
        if (b < m_lo || b > m_hi) {
            m_valid = false;
            break;
        }
        // Only the byte after the lead has a narrower range.
        m_lo = 0x80;
        m_hi = 0xBF;
        --m_more;
    }
    return m_valid;
}

bool isValidUtf8(QByteArrayView bytes)
{
    Utf8Validator check;
    return check.feed(bytes) && check.complete();
}

// Position of the next CR or LF at or after p, or end.
const char* findLineEnd(const char* p, const char* end)
{
    while (p != end) {
        if (end - p >= 8) {
            // Skip 8 bytes at once when none of them can be CR (13) or LF (10):
            // every byte of CR and LF is below 16.
            quint64 word;
            std::memcpy(&word, p, 8);
            if (((word - 0x1010101010101010ull) & ~word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p == '\r' || *p == '\n')
            return p;
        ++p;
    }
    return end;
}
