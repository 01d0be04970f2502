/*
 * Paints a caption without a background. Each setter stores its value and requests a repaint.
 * paintEvent passes the text, font, colour, wrap and look to the kept CaptionDrawing, together
 * with the text box that the look leaves inside the widget.
 */
#include "transparent_label.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include "moxilo/captions/caption_painting.h"

namespace moxilo::app {

TransparentLabel::TransparentLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void TransparentLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    update();
}

void TransparentLabel::setTextColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void TransparentLabel::setWordWrap(bool on) {
    wordWrap_ = on;
    update();
}

void TransparentLabel::setFontHeight(int height) {
    fontHeight_ = height;
    QFont font = this->font();
    // A negative height is a pixel size, so -20 gives 20-pixel characters; any other value takes
    // the application font's point size.
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        font.setPointSizeF(QApplication::font().pointSizeF());
    }
    setFont(font);
}

void TransparentLabel::setBold(bool bold) {
    QFont font = this->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(font);
}

void TransparentLabel::setLook(const captions::CaptionLook& look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    update();
}

void TransparentLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The event's rectangle bounds the repaint; the look supplies the font family for drawing.
    drawing_.paint(
        painter, {captions::textBoxWithin(rect(), look_), rect(), event->rect()},
        {text_, captions::captionFont(font(), look_.fontFamily), colour_, wordWrap_, look_});
}

}  // namespace moxilo::app
