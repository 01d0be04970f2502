#pragma once
// A label that paints its text only, so the picture beneath shows through:
// plain text (never markup) in its own colour and font, wrapped at word
// boundaries from the top or kept on one line, with the look's outline,
// shadow and font family. The text keeps clear of the box's edges by the room
// the look's outline and shadow take, so they are drawn whole.

#include <QColor>
#include <QWidget>

#include "moxilo/captions/caption_look.h"
#include "moxilo/captions/caption_painting.h"

namespace moxilo::app {

class TransparentLabel : public QWidget {
    Q_OBJECT
public:
    explicit TransparentLabel(QWidget* parent);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return text_; }

    void setTextColour(const QColor& colour);
    [[nodiscard]] QColor textColour() const { return colour_; }

    // Wrapped text starts at the top; a single line is centred vertically.
    void setWordWrap(bool on);
    [[nodiscard]] bool wordWrap() const { return wordWrap_; }

    // Negative: the character height in pixels; 0 or more: the interface font's size.
    void setFontHeight(int height);
    [[nodiscard]] int fontHeight() const { return fontHeight_; }
    void setBold(bool bold);

    // The look's family replaces the font's for drawing; the size and weight
    // stay as setFontHeight and setBold make them.
    void setLook(const captions::CaptionLook& look);
    [[nodiscard]] const captions::CaptionLook& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor colour_{Qt::black};
    captions::CaptionLook look_;
    captions::CaptionDrawing drawing_;  // keeps the decorated caption between paints
    bool wordWrap_ = false;
    int fontHeight_ = 0;
};

}  // namespace moxilo::app
