#pragma once
// Draws a caption's text in its box the way the picture shows it: one line
// from the left, centred vertically, or wrapped at word boundaries from the
// top; with the look's outline and shadow when it asks for them.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include "moxilo/captions/caption_look.h"

namespace moxilo::captions {

// Only the lines that can show in `box` are laid out, so any amount of text
// stays cheap. Without outline and shadow the text is drawn as plain filled
// text; with them the outline and shadow stay inside `box`. Empty text draws
// nothing.
void paintCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                  const QColor& fill, bool wordWrap, const CaptionLook& look);

// The label's font drawn in `family` when that family is installed; the
// label's own faces stay behind it for characters the family lacks. An empty
// or missing family leaves the label's font as it is.
[[nodiscard]] QFont captionFont(QFont labelFont, const QString& family);

}  // namespace moxilo::captions
