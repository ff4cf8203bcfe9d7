// Makes the pseudo-translation from a translation source file:
//   pseudotranslate <any .ts of ours> <output .ts>
// Every source text becomes a translation 40% longer, its letters accented
// and the whole between "⟦" and "⟧", so that a window in this language
// shows at once a text left out of translation (no marks), a text cut by its
// widget (no closing mark) and one that does not fit. Placeholders (%1, %n,
// %L1), accelerators (&F) and markup stay as they are.
#include <QFile>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdio>

namespace {

// Copies the text from left to right, passing over the parts that must not change, then pads and
// brackets it. "&File" becomes "⟦&Fílé⟧".
QString pseudo(const QString& source)
{
    // Built once, on the first call. The two strings pair up by position, so a letter added to one
    // needs its partner at the same place in the other.
    static const QHash<QChar, QChar> accented = [] {
        QHash<QChar, QChar> map;
        const QString plain = QStringLiteral("aeiouyAEIOUYcCnNsSzZ");
        const QString marked = QStringLiteral("áéíóúýÁÉÍÓÚÝçÇñÑšŠžŽ");
        for (qsizetype i = 0; i < plain.size(); ++i)
            map.insert(plain[i], marked[i]);
        return map;
    }();
    QString out;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // A "%" at the very end has nothing after it and is copied as an ordinary character, as in
        // "50%".
        if (c == QLatin1Char('%') && i + 1 < source.size()) {
            // %1, %n, %L1: the placeholder as it is.
            out += c;
            qsizetype j = i + 1;
            // For "%L1" this copies the "L" and steps j on to the "1", which the next line copies.
            // The bound keeps j inside the text when it ends in "%L".
            if (source[j] == QLatin1Char('L') && j + 1 < source.size())
                out += source[j++];
            out += source[j];
            i = j;
        } else if (c == QLatin1Char('&') && i + 1 < source.size()) {
            // The accelerator keeps its letter, so the key stays the same.
            out += c;
            // Taking the next character whatever it is also keeps "&&" whole.
            out += source[++i];
        } else if (c == QLatin1Char('<')) {
            const qsizetype end = source.indexOf(QLatin1Char('>'), i);
            // A "<" that is never closed leaves the rest of the text unaccented.
            if (end < 0) {
                out += source.mid(i);
                break;
            }
            out += source.mid(i, end - i + 1);
            i = end;
        } else {
            out += accented.value(c, c);
        }
    }
    // The two marks count towards the growth. Ten characters give 4, so two dots and two marks, 14
    // in all; up to five characters get no dots. The length includes placeholders and markup.
    const auto longer = qsizetype(std::ceil(double(source.size()) * 0.4));
    return QStringLiteral("⟦") + out + QString(std::max<qsizetype>(0, longer - 2), QChar(0x00B7)) + QStringLiteral("⟧");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pseudotranslate <input.ts> <output.ts>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "pseudotranslate: cannot read %s\n", argv[1]);
        return 1;
    }
    QXmlStreamReader reader(&in);
    // The result is gathered in memory and the output file opened only after the whole input has
    // parsed, so malformed input leaves an existing output alone.
    QByteArray result;
    QXmlStreamWriter writer(&result);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    writer.writeStartElement(QStringLiteral("TS"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    // The root element is written here and the input's own is passed over, so the language of the
    // input file does not matter.
    writer.writeAttribute(QStringLiteral("language"), QStringLiteral("en_XA"));
    QString context;
    QString source;
    QString comment;
    // These hold the current message between its start and end tags.
    bool numerus = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("context")) {
                writer.writeStartElement(QStringLiteral("context"));
            } else if (name == QLatin1String("name")) {
                // readElementText also consumes the closing tag, so the end-element branch never
                // sees this element. The name goes out at once, ahead of the context's messages.
                writer.writeTextElement(QStringLiteral("name"), reader.readElementText());
            } else if (name == QLatin1String("message")) {
                numerus = reader.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                // Without clearing, a message with no comment would inherit the one before it.
                source.clear();
                comment.clear();
            } else if (name == QLatin1String("source")) {
                source = reader.readElementText();
            } else if (name == QLatin1String("comment")) {
                comment = reader.readElementText();
            } else if (name == QLatin1String("translation")) {
                // Skips the old translation with its plural forms and attributes. The new one is
                // written without a type, so it does not count as unfinished.
                reader.skipCurrentElement();
            }
        } else if (reader.isEndElement()) {
            const auto name = reader.name();
            // Written only at the end tag, when source and comment are both known. Elements not
            // handled above, such as locations, are dropped.
            if (name == QLatin1String("message")) {
                writer.writeStartElement(QStringLiteral("message"));
                if (numerus)
                    writer.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
                // Source and comment go out unchanged because Qt looks a translation up by them,
                // together with the context.
                writer.writeTextElement(QStringLiteral("source"), source);
                if (!comment.isEmpty())
                    writer.writeTextElement(QStringLiteral("comment"), comment);
                writer.writeStartElement(QStringLiteral("translation"));
                if (numerus) {
                    // English has two plural forms in Qt, so two are written; "%n" survives in
                    // both.
                    writer.writeTextElement(QStringLiteral("numerusform"), pseudo(source));
                    writer.writeTextElement(QStringLiteral("numerusform"), pseudo(source));
                } else {
                    // The writer escapes "<" and "&", so markup inside the text stays text.
                    writer.writeCharacters(pseudo(source));
                }
                writer.writeEndElement();
                writer.writeEndElement();
            } else if (name == QLatin1String("context")) {
                writer.writeEndElement();
            }
        }
    }
    // The loop also ends on a parse error, so it has to be told apart from a normal end here.
    if (reader.hasError()) {
        std::fprintf(stderr, "pseudotranslate: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    // Closes the TS element opened before the loop.
    writer.writeEndElement();
    writer.writeEndDocument();
    QFile out(QString::fromLocal8Bit(argv[2]));
    // A write that takes fewer bytes than the result counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(result) != result.size()) {
        std::fprintf(stderr, "pseudotranslate: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
