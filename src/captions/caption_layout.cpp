/*
 * Trims caption text to what a box could ever show and lays it out with QTextLayout.
 * textThatCanShow first cuts long runs of invisible characters, then caps the UTF-16 length at the
 * box's pixel count. layOutCaption fills the layout with either stacked wrapped lines or one
 * vertically centred line. singleLineText swaps breaks for spaces one for one, so positions are
 * unchanged.
 */
#include "caption_layout.h"

#include <QTextOption>

#include <algorithm>

namespace moxilo::captions {

QString singleLineText(QString text) {
    for (QChar& character : text) {
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator) {
            character = u' ';
        }
    }
    return text;
}

namespace {

constexpr int kLongestRunOfMarks = 30;

bool drawsNothingOfItsOwn(char32_t character) {
    switch (QChar::category(character)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

// `text` with each run of characters that draw nothing of their own cut to
// kLongestRunOfMarks; the same text when it has no longer run.
QString withRunsOfMarksCut(const QString& text) {
    QString kept;
    int run = 0;
    qsizetype copiedTo = 0;  // text before this is in `kept` (once cutting has begun)
    bool cutting = false;
    // Steps one code point at a time: a valid surrogate pair counts as one character, a lone
    // surrogate as itself.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype start = at;
        char32_t character = text.at(at).unicode();
        ++at;
        if (QChar::isHighSurrogate(character) && at < text.size() && text.at(at).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(start), text.at(at));
            ++at;
        }
        run = drawsNothingOfItsOwn(character) ? run + 1 : 0;
        // E.g. 'a' followed by 35 combining marks keeps the 'a' and marks 1 to 30; marks 31 to 35
        // are skipped.
        if (run <= kLongestRunOfMarks) {
            continue;
        }
        if (!cutting) {
            cutting = true;
            kept.reserve(text.size());
        }
        // Copies what lies between the last dropped character and this one, then skips this one,
        // both halves of a pair included.
        kept += QStringView(text).sliced(copiedTo, start - copiedTo);
        copiedTo = at;
    }
    if (!cutting) {
        return text;
    }
    kept += QStringView(text).sliced(copiedTo);
    return kept;
}

}  // namespace

QString textThatCanShow(const QString& text, QSize size) {
    QString shown = withRunsOfMarksCut(text);
    // Sides are clamped to 0 and multiplied in 64 bits; e.g. a 10×3 box allows 30 UTF-16 units, an
    // empty one none.
    const qint64 pixels = qint64{std::max(size.width(), 0)} * std::max(size.height(), 0);
    if (shown.size() <= pixels) {
        return shown;
    }
    qsizetype end = pixels;
    // E.g. with 30 allowed and unit 29 a high surrogate, only 29 units are kept.
    if (end > 0 && shown.at(end - 1).isHighSurrogate()) {
        --end;  // never half a character
    }
    shown.truncate(end);
    return shown;
}

void layOutCaption(QTextLayout& layout, QSizeF size, bool wordWrap) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    if (wordWrap) {
        qreal y = 0;
        // Lines are added while the next would start above the bottom edge, so the last may
        // overhang it; an invalid line means the text ran out.
        while (y < size.height()) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(size.width());
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
    } else {
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(size.width());
            // A line taller than the box gets a negative y and overhangs both edges equally.
            line.setPosition(QPointF(0, (size.height() - line.height()) / 2));
        }
    }
    layout.endLayout();
}

}  // namespace moxilo::captions
