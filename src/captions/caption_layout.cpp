#include "caption_layout.h"

#include <QTextOption>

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

void layOutCaption(QTextLayout& layout, QSizeF size, bool wordWrap) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    if (wordWrap) {
        qreal y = 0;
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
            line.setPosition(QPointF(0, (size.height() - line.height()) / 2));
        }
    }
    layout.endLayout();
}

}  // namespace moxilo::captions
