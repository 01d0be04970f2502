// Captions painted into images, as the label paints them into the picture.

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "moxilo/captions/caption_painting.h"

namespace moxilo::captions {
namespace {

const QString kLatinFamily = QStringLiteral("DejaVu Sans");
const QString kOtherFamily = QStringLiteral("DejaVu Serif");
const QColor kFill = Qt::white;

// Pixel sizes keep glyph sizes in image pixels, whatever the screen's resolution.
QFont pixelFont(int pixels, const QString& family = kLatinFamily) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// A transparent image of `size` logical pixels at `ratio`, with `draw` run
// on a painter over it.
template <typename Draw>
QImage painted(QSize size, qreal ratio, Draw&& draw) {
    // The image is allocated in device pixels, while setDevicePixelRatio keeps the painter working
    // in logical pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Every pixel starts at alpha 0, which isEmpty and the ink counts rely on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

struct Caption {
    // The default caption is one tall "I" at 100 pixels, so the middle row crosses a straight
    // vertical stem.
    QString text = QStringLiteral("I");
    QFont font = pixelFont(100);
    bool wordWrap = false;
    QSize size{200, 160};
    qreal ratio = 1.0;
};

// Draws `text` once in `box`, which it fills.
void paintCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                  bool wordWrap, const CaptionLook& look) {
    // The three rectangles are, as the other tests show, the text box, the caption's bounds and
    // the part being painted; here all three are the same box.
    CaptionDrawing().paint(painter, {box, box, box}, {text, font, kFill, wordWrap, look});
}

QImage paintedCaption(const Caption& caption, const CaptionLook& look) {
    return painted(caption.size, caption.ratio, [&](QPainter& painter) {
        paintCaption(painter, QRect(QPoint(0, 0), caption.size), caption.text, caption.font,
                     caption.wordWrap, look);
    });
}

// How the label drew its text before it had a look.
QImage plainlyDrawn(const Caption& caption) {
    return painted(caption.size, caption.ratio, [&](QPainter& painter) {
        painter.setPen(kFill);
        painter.setFont(caption.font);
        if (!caption.wordWrap) {
            // A single line is drawn left-aligned and centred vertically, and the text is cut at
            // the box.
            painter.drawText(QRect(QPoint(0, 0), caption.size),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption.text);
            return;
        }
        QTextLayout layout(caption.text, caption.font, painter.device());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        // Lines are laid out top down at the box width until the next line would start below the
        // box.
        while (y < caption.size.height()) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(caption.size.width());
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
    });
}

// The box of the pixels that are the fill's white.
std::optional<QRect> boxOfWhite(const QImage& image) {
    std::optional<QRect> box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully opaque, near-white pixels count, so antialiased edges and other colours
            // are left out.
            if (qAlpha(pixel) == 255 && qRed(pixel) > 235 && qGreen(pixel) > 235 &&
                qBlue(pixel) > 235) {
                // The box grows to cover each white pixel found.
                box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

bool isEmpty(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any nonzero alpha counts as ink.
            if (qAlpha(image.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The pixel's colour, whatever coverage antialiasing gave it, is `colour`.
bool hasColour(const QImage& image, int x, int y, const QColor& colour) {
    constexpr int kTolerance = 40;
    const QColor seen = image.pixelColor(x, y);
    // Alpha above 96 and each channel within 40 of the target, so partly covered edge pixels still
    // match.
    return seen.alpha() > 96 && std::abs(seen.red() - colour.red()) < kTolerance &&
           std::abs(seen.green() - colour.green()) < kTolerance &&
           std::abs(seen.blue() - colour.blue()) < kTolerance;
}

// The first column, from the right, whose pixel in `row` is fully opaque.
std::optional<int> rightInkEdge(const QImage& image, int row) {
    // The scan runs from the right, so it finds the last fully opaque pixel in the row.
    for (int x = image.width() - 1; x >= 0; --x) {
        if (qAlpha(image.pixel(x, row)) == 255) {
            return x;
        }
    }
    return std::nullopt;
}

TEST(CaptionPainting, TheDefaultLookDrawsExactlyThePlainText) {
    struct Case {
        const char* name;
        Caption caption;
    };
    const QString longText =
        QStringLiteral("中国人 face captions wrap at word boundaries ").repeated(40);
    const Case cases[] = {
        {"one line", {QStringLiteral("中国人 Moxilo"), pixelFont(20), false, {200, 24}}},
        {"one line at 1.5x",
         {QStringLiteral("中国人 Moxilo"), pixelFont(20), false, {200, 24}, 1.5}},
        {"one line longer than the box", {longText, pixelFont(20), false, {200, 24}}},
        {"wrapped", {longText, pixelFont(20), true, {200, 60}}},
        {"wrapped at 1.5x", {longText, pixelFont(20), true, {28, 128}, 1.5}},
    };
    for (const Case& testCase : cases) {
        const QImage expected = plainlyDrawn(testCase.caption);
        // Checks that the reference actually drew something, so two blank images cannot pass as
        // equal.
        ASSERT_FALSE(isEmpty(expected)) << testCase.name;
        // With the default look, the caption must match the plain drawing pixel for pixel, with no
        // tolerance.
        EXPECT_EQ(paintedCaption(testCase.caption, CaptionLook{}), expected) << testCase.name;
    }
}

TEST(CaptionPainting, AnInvisibleOutlineLeavesTheLettersWhereThePlainTextIs) {
    for (const bool wordWrap : {false, true}) {
        const Caption caption{QStringLiteral("Moxilo 中国"), pixelFont(30), wordWrap, {200, 50}};
        CaptionLook look;
        look.outlineWidth = 3;
        // A transparent outline adds no ink, so any alpha difference larger than 96 would mean the
        // letters themselves moved.
        look.outlineColour = Qt::transparent;
        const QImage outlined = paintedCaption(caption, look);
        const QImage plain = plainlyDrawn(caption);
        int differing = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                // Each pixel adds one when its alpha differs by more than 96.
                differing +=
                    std::abs(qAlpha(outlined.pixel(x, y)) - qAlpha(plain.pixel(x, y))) > 96;
            }
        }
        EXPECT_EQ(differing, 0) << (wordWrap ? "wrapped" : "one line");
    }
}

// Along the middle row of a big "I", right of its stem: the fill, then the
// outline colour about `width` pixels thick, then nothing.
TEST(CaptionPainting, TheOutlineIsARingOfItsColourAroundTheFilledGlyph) {
    struct Case {
        int width;
        QColor colour;
    };
    const Caption caption;
    const QImage plain = paintedCaption(caption, CaptionLook{});
    // Row 80 of the 160-high box crosses the stem at its middle.
    const int row = caption.size.height() / 2;
    const std::optional<int> stemEdge = rightInkEdge(plain, row);
    ASSERT_TRUE(stemEdge.has_value());
    // The stem's antialiased last column mixes fill and outline; the ring
    // proper starts after it.
    const int ringStart = *stemEdge + 2;
    double previousThickness = 0;
    for (const Case& testCase :
         {Case{1, Qt::black}, Case{2, Qt::red}, Case{3, Qt::blue}, Case{4, QColor(0, 160, 0)},
          Case{6, Qt::black}, Case{8, Qt::magenta}}) {
        CaptionLook look;
        look.outlineWidth = testCase.width;
        look.outlineColour = testCase.colour;
        const QImage outlined = paintedCaption(caption, look);
        EXPECT_TRUE(hasColour(outlined, *stemEdge - 2, row, kFill)) << testCase.width << " inside";
        // Halfway into the ring the pixel must have the outline colour: width 4 looks at ringStart
        // + 1, width 1 at ringStart itself.
        EXPECT_TRUE(hasColour(outlined, ringStart + (testCase.width - 1) / 2, row, testCase.colour))
            << testCase.width << " just outside";
        // Two pixels past the ring's width must be fully transparent.
        EXPECT_EQ(qAlpha(outlined.pixel(ringStart + testCase.width + 1, row)), 0)
            << testCase.width << " further out";
        double thickness = 0;
        for (int x = ringStart; x < outlined.width(); ++x) {
            // Adding up alpha to the right of ringStart measures the ring's width in pixels,
            // counting partial coverage.
            thickness += qAlpha(outlined.pixel(x, row)) / 255.0;
        }
        // The measured width may differ from the asked width by less than one pixel.
        EXPECT_NEAR(thickness, testCase.width, 1.0) << testCase.width;
        EXPECT_GT(thickness, previousThickness) << testCase.width << ": grows with the width";
        previousThickness = thickness;
    }
}

TEST(CaptionPainting, OutlinesWiderThanTheWidestAreDrawnAtTheWidest) {
    const Caption caption;
    CaptionLook widest;
    widest.outlineWidth = kWidestOutline;
    CaptionLook wider = widest;
    wider.outlineWidth = 1'000'000;
    // Widths above kWidestOutline are limited to it, so one million paints the same pixels.
    EXPECT_EQ(paintedCaption(caption, wider), paintedCaption(caption, widest));
}

TEST(CaptionPainting, TheShadowFallsDarkBelowAndRightOfTheLettersOnly) {
    const Caption caption;
    const QImage plain = paintedCaption(caption, CaptionLook{});
    CaptionLook look;
    look.shadow = true;
    const QImage shadowed = paintedCaption(caption, look);
    const int row = caption.size.height() / 2;
    const int edge = rightInkEdge(plain, row).value_or(0);
    const auto dark = [](QRgb pixel) {
        return qAlpha(pixel) > 40 && qRed(pixel) < 20 && qGreen(pixel) < 20 && qBlue(pixel) < 20;
    };
    // Three pixels right of the stem there is no ink without a shadow, so any ink there belongs to
    // the shadow.
    EXPECT_EQ(qAlpha(plain.pixel(edge + 3, row)), 0);
    EXPECT_TRUE(dark(shadowed.pixel(edge + 3, row))) << "right of the stem";
    // Below the stem's foot, in its middle column.
    const int column = edge - 4;
    int foot = row;
    // Walks down from the middle row while the plain stem stays fully opaque, to find its last
    // row.
    while (foot + 1 < plain.height() && qAlpha(plain.pixel(column, foot + 1)) == 255) {
        ++foot;
    }
    EXPECT_EQ(qAlpha(plain.pixel(column, foot + 3)), 0);
    EXPECT_TRUE(dark(shadowed.pixel(column, foot + 3))) << "below the foot";
    // Above and left of the stem stays clear.
    int top = row;
    // Walks up the same column to the stem's top row.
    while (top > 0 && qAlpha(plain.pixel(column, top - 1)) == 255) {
        --top;
    }
    // The blur spreads 6 pixels from the antialiased edge; the offset takes 2 back.
    EXPECT_EQ(qAlpha(shadowed.pixel(column, top - 6)), 0) << "above the stem";
    // The letter is painted over its shadow, so the fill colour still shows inside the stem.
    EXPECT_TRUE(hasColour(shadowed, edge - 2, row, kFill)) << "the letter stays on top";
}

TEST(CaptionPainting, TheShadowLiesBeneathTheOutline) {
    const Caption caption;
    const QImage plain = paintedCaption(caption, CaptionLook{});
    const int row = caption.size.height() / 2;
    const int edge = rightInkEdge(plain, row).value_or(0);
    CaptionLook look;
    look.outlineWidth = 4;
    look.outlineColour = Qt::red;
    look.shadow = true;
    const QImage drawn = paintedCaption(caption, look);
    // A 4-pixel outline covers edge + 3, and its red must show there over the shadow.
    EXPECT_TRUE(hasColour(drawn, edge + 3, row, Qt::red)) << "the outline on top of the shadow";
    // Edge + 7 is three pixels past the outline, where only the shadow can reach.
    EXPECT_GT(qAlpha(drawn.pixel(edge + 4 + 3, row)), 0) << "the shadow beyond the outline";
}

TEST(CaptionPainting, AnInstalledFamilyChangesTheLettersAndAMissingOneFallsBack) {
    ASSERT_TRUE(QFontDatabase::hasFamily(kOtherFamily));
    Caption caption{QStringLiteral("Moxilo"), pixelFont(30), false, {200, 50}};
    const QImage own = paintedCaption(caption, CaptionLook{});

    // captionFont puts the chosen family first and keeps the label's family after it, along with
    // the pixel size.
    const QFont other = captionFont(caption.font, kOtherFamily);
    EXPECT_EQ(other.families(), (QStringList{kOtherFamily, kLatinFamily}))
        << "the label's faces stay behind for characters the family lacks";
    EXPECT_EQ(other.pixelSize(), 30);
    Caption inOther = caption;
    inOther.font = other;
    EXPECT_NE(paintedCaption(inOther, CaptionLook{}), own);

    // An empty family and an uninstalled one both leave the font unchanged, so the drawing is
    // identical.
    for (const QString& missing : {QString(), QStringLiteral("No Such Family Anywhere")}) {
        Caption fallenBack = caption;
        fallenBack.font = captionFont(caption.font, missing);
        EXPECT_EQ(fallenBack.font, caption.font) << missing.toStdString();
        EXPECT_EQ(paintedCaption(fallenBack, CaptionLook{}), own) << missing.toStdString();
    }
}

TEST(CaptionPainting, EmptyTextDrawsNothingWhateverTheLook) {
    CaptionLook look;
    look.outlineWidth = kWidestOutline;
    look.shadow = true;
    for (const bool wordWrap : {false, true}) {
        const Caption caption{QString(), pixelFont(30), wordWrap, {200, 50}};
        // Empty text gives a fully transparent image, even with the widest outline and a shadow.
        EXPECT_TRUE(isEmpty(paintedCaption(caption, look))) << wordWrap;
    }
}

// The largest font height the size spinner reaches, the widest outline, the
// shadow and 2,000 characters at 1.5x: the drawing stays inside the box.
TEST(CaptionPainting, TheLargestCaptionStaysInsideItsBox) {
    QFont largest(kLatinFamily);
    // INT_MAX is the largest pixel size that can be asked for.
    largest.setPixelSize(INT_MAX);
    CaptionLook look;
    look.outlineWidth = kWidestOutline;
    look.outlineColour = Qt::red;
    look.shadow = true;
    const QString text = QStringLiteral("中国人 Moxilo ").repeated(200);
    const QRect box(30, 30, 200, 24);
    for (const bool wordWrap : {false, true}) {
        const QImage image = painted(QSize(260, 84), 1.5, [&](QPainter& painter) {
            paintCaption(painter, box, text, largest, wordWrap, look);
        });
        // The box scaled by 1.5: (45, 45) with size 300 by 36 device pixels.
        const QRect inDevicePixels(box.topLeft() * 1.5, box.size() * 1.5);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int ink = qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
                (inDevicePixels.contains(x, y) ? inside : outside) += ink;
            }
        }
        EXPECT_GT(inside, 0) << wordWrap;
        // The outline and shadow must be clipped to the box as well.
        EXPECT_EQ(outside, 0) << wordWrap;
    }
}

CaptionLook widestOutlineAndShadow() {
    CaptionLook look;
    look.outlineWidth = kWidestOutline;
    look.outlineColour = Qt::red;
    look.shadow = true;
    return look;
}

// What `paint` paints with a drawing of its own once the font's caches hold
// its glyphs: a glyph's very first outline can differ slightly from the later
// ones.
template <typename Paint>
QImage settledPainting(Paint&& paint) {
    // The first drawing only loads the glyphs into the font's caches and is thrown away. The
    // second one's image is the settled reference.
    CaptionDrawing first;
    paint(first);
    CaptionDrawing settled;
    return paint(settled);
}

// Paints `text` in a box of `size` filling an image, with `drawing`.
QImage paintedWith(CaptionDrawing& drawing, const QString& text, QSize size, bool wordWrap,
                   const CaptionLook& look, qreal ratio = 1.0) {
    return painted(size, ratio, [&](QPainter& painter) {
        const QRect box(QPoint(0, 0), size);
        // Every call uses the same 20-pixel font, so only the text, size, wrapping, look and ratio
        // vary.
        drawing.paint(painter, {box, box, box}, {text, pixelFont(20), kFill, wordWrap, look});
    });
}

// Text that draws nothing, or the same mark over and over, as users paste
// it: a caption of the program's size lays out and outlines a bounded part of
// it, and what does show is drawn as for the text without it.
TEST(CaptionPainting, CharactersThatDrawNothingCostNothing) {
    struct Case {
        const char* name;
        QString text;
        QString drawnAs;
    };
    // 200,000 characters that draw nothing sit between the visible letters.
    const QString zeroWidthSpaces(200'000, QChar(0x200B));
    const QString acutes(20'000, QChar(0x0301));
    const Case cases[] = {
        {"zero-width spaces", QStringLiteral("Mo") + zeroWidthSpaces + QStringLiteral("xilo"),
         QStringLiteral("Mo") + QString(30, QChar(0x200B)) + QStringLiteral("xilo")},
        {"combining marks", QStringLiteral("Mo") + acutes + QStringLiteral("xilo"),
         QStringLiteral("Mo") + QString(30, QChar(0x0301)) + QStringLiteral("xilo")},
        {"joiners and marks mixed",
         QStringLiteral("Mo") + QStringLiteral("\u200D\u0301\u034F").repeated(20'000) +
             QStringLiteral("xilo"),
         QStringLiteral("Mo") + QStringLiteral("\u200D\u0301\u034F").repeated(10) +
             QStringLiteral("xilo")},
    };
    constexpr QSize kCaption(200, 24);
    for (const Case& testCase : cases) {
        for (const bool wordWrap : {false, true}) {
            SCOPED_TRACE(testCase.name + std::string(wordWrap ? ", wrapped" : ", one line"));
            const QImage expected = settledPainting([&](CaptionDrawing& reference) {
                return paintedWith(reference, testCase.drawnAs, kCaption, wordWrap,
                                   widestOutlineAndShadow());
            });
            CaptionDrawing drawing;
            EXPECT_EQ(
                paintedWith(drawing, testCase.text, kCaption, wordWrap, widestOutlineAndShadow()),
                expected);
            // At most 100 characters are laid out and 40 glyphs outlined, whatever the number of
            // invisible characters.
            EXPECT_LE(drawing.lastWork().laidOutCharacters, 100);
            EXPECT_LE(drawing.lastWork().strokedGlyphs, 40);
        }
    }
}

// Far more text than a caption shows: the drawing lays out and outlines what
// the box can show, and draws it as it draws the part that fits.
TEST(CaptionPainting, LongTextCostsWhatTheBoxShows) {
    const QString phrase = QStringLiteral("中国人 face captions wrap at word boundaries ");
    // Four phrases are at least what a 200 by 24 box can show, and the 5,000-phrase paste must
    // draw the same.
    const QString shown = phrase.repeated(4);
    const QString pasted = phrase.repeated(5'000);
    constexpr QSize kCaption(200, 24);
    for (const bool wordWrap : {false, true}) {
        SCOPED_TRACE(wordWrap ? "wrapped" : "one line");
        for (const CaptionLook& look : {CaptionLook{}, widestOutlineAndShadow()}) {
            const QImage expected = settledPainting([&](CaptionDrawing& reference) {
                return paintedWith(reference, shown, kCaption, wordWrap, look);
            });
            CaptionDrawing drawing;
            EXPECT_EQ(paintedWith(drawing, pasted, kCaption, wordWrap, look), expected);
            // Laid-out characters are limited to the box's area in pixels, 200 × 24 = 4800.
            EXPECT_LE(drawing.lastWork().laidOutCharacters, kCaption.width() * kCaption.height());
            EXPECT_LE(drawing.lastWork().strokedGlyphs, 100);
        }
    }
}

// Painted again with nothing changed, a decorated caption is a copy of what
// the drawing kept; any change to what it draws composes it afresh.
TEST(CaptionPainting, ARepaintWithNothingChangedCopiesTheKeptLayer) {
    struct Change {
        const char* name;
        // Each change edits one input to paint: the text, the box or the pixel ratio.
        std::function<void(CaptionText&, QRect&, qreal&)> apply;
    };
    const Change changes[] = {
        {"text", [](CaptionText& text, QRect&, qreal&) { text.text += QStringLiteral("!"); }},
        {"font", [](CaptionText& text, QRect&, qreal&) { text.font.setPixelSize(21); }},
        {"fill", [](CaptionText& text, QRect&, qreal&) { text.fill = Qt::yellow; }},
        {"wrapping", [](CaptionText& text, QRect&, qreal&) { text.wordWrap = false; }},
        {"outline", [](CaptionText& text, QRect&, qreal&) { text.look.outlineWidth = 3; }},
        {"shadow", [](CaptionText& text, QRect&, qreal&) { text.look.shadow = false; }},
        {"size", [](CaptionText&, QRect& box, qreal&) { box.setWidth(190); }},
        {"pixel ratio", [](CaptionText&, QRect&, qreal& ratio) { ratio = 1.5; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Wrapped text with the widest outline and a shadow, so the drawing keeps a decorated
        // layer.
        CaptionText text{QStringLiteral("表情包 Moxilo"), pixelFont(20), kFill, true,
                         widestOutlineAndShadow()};
        QRect box(0, 0, 200, 40);
        qreal ratio = 1.0;
        CaptionDrawing drawing;
        // The lambda captures text, box and ratio by reference, so each paint sees the latest
        // change.
        const auto paintNow = [&] {
            return painted(box.size(), ratio, [&](QPainter& painter) {
                drawing.paint(painter, {box, box, box}, text);
            });
        };
        const QImage first = paintNow();
        EXPECT_GT(drawing.lastWork().layerPixels, 0);
        EXPECT_EQ(paintNow(), first);
        // A second paint with nothing changed builds no layer pixels and outlines no glyphs; it
        // copies the kept layer.
        EXPECT_EQ(drawing.lastWork().layerPixels, 0) << "a copy";
        EXPECT_EQ(drawing.lastWork().strokedGlyphs, 0) << "a copy";

        change.apply(text, box, ratio);
        // The expected image comes from a fresh, settled drawing with the changed inputs.
        const QImage expected = settledPainting([&](CaptionDrawing& fresh) {
            return painted(box.size(), ratio, [&](QPainter& painter) {
                fresh.paint(painter, {box, box, box}, text);
            });
        });
        EXPECT_EQ(paintNow(), expected);
        // After a change the same drawing builds its layer again instead of reusing the old one.
        EXPECT_GT(drawing.lastWork().layerPixels, 0) << "composed afresh";
    }
}

// A caption box far larger than the window that shows part of it: the
// layers cover the part painted (with the outline's and blur's reach), and
// that part looks as it does in a paint of the whole box.
TEST(CaptionPainting, LayersAreAsLargeAsWhatIsPainted) {
    const CaptionText text{
        QStringLiteral("中国人 face captions wrap at word boundaries ").repeated(300),
        pixelFont(20), kFill, true, widestOutlineAndShadow()};
    {
        SCOPED_TRACE("a box of 8000 x 8000 in a window of 400 x 300");
        // The box starts 3000 pixels left of the window and reaches far beyond it, but only the
        // 400 by 300 window is painted.
        const QRect box(-3000, -20, 8000, 8000);
        const QRect window(0, 0, 400, 300);
        CaptionDrawing drawing;
        painted(window.size(), 1.0, [&](QPainter& painter) {
            drawing.paint(painter, {box, box, window}, text);
        });
        EXPECT_GT(drawing.lastWork().layerPixels, 0);
        // The layers may only go 80 pixels beyond the window in each axis for the outline and
        // blur: at most 480 × 380 = 182,400 pixels.
        EXPECT_LE(drawing.lastWork().layerPixels, qint64{400 + 80} * (300 + 80));
    }
    for (const qreal ratio : {1.0, 1.5}) {
        SCOPED_TRACE(ratio);
        const QRect box(0, 0, 600, 400);
        const QRect part(150, 110, 200, 130);
        CaptionDrawing whole;
        const QImage all = settledPainting([&](CaptionDrawing& drawing) {
            return painted(box.size(), ratio, [&](QPainter& painter) {
                drawing.paint(painter, {box, box, box}, text);
                // The copy keeps the whole box's work figures, to compare against painting only
                // part of it.
                whole = drawing;
            });
        });
        CaptionDrawing inPart;
        const QImage some = painted(box.size(), ratio, [&](QPainter& painter) {
            inPart.paint(painter, {box, box, part}, text);
        });
        // Painting only a 200 by 130 part of the 600 by 400 box must build less than half as many
        // layer pixels.
        EXPECT_LT(inPart.lastWork().layerPixels, whole.lastWork().layerPixels / 2);
        const QRect inPixels(part.topLeft() * ratio, part.size() * ratio);
        // Inside the part, in device pixels, the pixels must match the paint of the whole box
        // exactly.
        EXPECT_EQ(some.copy(inPixels), all.copy(inPixels));
    }
}

// Text laid out inside a box less the look's room keeps its outline and
// shadow inside the box: nothing reaches the box's edges.
TEST(CaptionPainting, ALooksRoomHoldsItsOutlineAndShadow) {
    struct Case {
        const char* name;
        int outlineWidth;
        bool shadow;
    };
    for (const Case& testCase :
         {Case{"face preset", 3, false}, Case{"widest outline", kWidestOutline, false},
          Case{"shadow", 0, true}, Case{"widest outline and shadow", kWidestOutline, true},
          Case{"beyond the widest", 1'000, true}}) {
        for (const qreal ratio : {1.0, 1.5}) {
            SCOPED_TRACE(testCase.name + std::string(" at ") + std::to_string(ratio));
            CaptionLook look;
            look.outlineWidth = testCase.outlineWidth;
            look.shadow = testCase.shadow;
            const Margins room = lookRoom(look);
            const QRect textBox(0, 0, 120, 40);
            // The bounds are the text box grown by the look's room on each side.
            const QRect bounds =
                textBox.marginsAdded(QMargins(room.left, room.top, room.right, room.bottom));
            // textBoxWithin undoes lookRoom, giving back the original text box.
            ASSERT_EQ(textBoxWithin(bounds, look), textBox);
            const QImage image = painted(bounds.size(), ratio, [&](QPainter& painter) {
                // Moves the bounds' top-left corner to the image origin, so the image covers
                // exactly the bounds.
                painter.translate(-bounds.topLeft());
                CaptionDrawing().paint(painter, {textBox, bounds, bounds},
                                       {QStringLiteral("表Wg"), pixelFont(30), kFill, true, look});
            });
            ASSERT_FALSE(isEmpty(image));
            const QRect inner = image.rect().adjusted(1, 1, -1, -1);
            int onTheEdge = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Only pixels in the outer one-pixel frame with alpha above 8 count as
                    // reaching the edge.
                    onTheEdge += !inner.contains(x, y) && qAlpha(image.pixel(x, y)) > 8 ? 1 : 0;
                }
            }
            EXPECT_EQ(onTheEdge, 0);
        }
    }
}

// A box made smaller by hand than its look's room: the text still shows,
// from the box's edge along the axis that is too short.
TEST(CaptionPainting, ABoxTooSmallForItsLooksRoomStillShowsItsText) {
    const CaptionLook look = widestOutlineAndShadow();
    const Margins room = lookRoom(look);
    const QRect bounds(10, 20, 200, 24);
    // 24 is too short for the room above and below, so the text box keeps the bounds' y and full
    // height and is narrowed only by the left and right room.
    EXPECT_EQ(textBoxWithin(bounds, look),
              QRect(10 + room.left, 20, 200 - room.left - room.right, 24));
    const QImage image = painted(QSize(220, 50), 1.0, [&](QPainter& painter) {
        CaptionDrawing().paint(painter, {textBoxWithin(bounds, look), bounds, bounds},
                               {QStringLiteral("表情包"), pixelFont(20), kFill, true, look});
    });
    // Some fully opaque white pixels must still show, so the text is not lost when the box is too
    // small.
    EXPECT_TRUE(boxOfWhite(image).has_value());
}

}  // namespace
}  // namespace moxilo::captions
