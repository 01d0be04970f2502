// The interface thread's stall while a caption repaints: one paint of a shown
// caption label of the program's size (200 x 24, wrapped, in the Chinese face)
// holding 2,000 characters, with the widest outline and the shadow, as the
// window repaints it when the caption moves or its text changes. Counters:
// stall_ms (median over iterations), plain_ms (the same label with the plain
// look, painted in turn in the same run) and vs_plain, the one over the other.
// One case at the program's starting font height, one at the largest the size
// spinner reaches.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTest>

#include <limits>

#include "moxilo/app/chinese_face.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/captions/caption_look.h"
#include "moxilo/captions/font_size.h"
#include "widgets/transparent_label.h"

namespace moxilo::bench {
namespace {

constexpr int kCaptionWidth = 200;
constexpr int kCaptionHeight = 24;
constexpr qsizetype kCharacters = 2'000;
constexpr int kStartingFontHeight = -20;

QString longCaption() {
    const QString phrase = QStringLiteral("今天也要开心 Moxilo 表情包 ");
    QString text;
    while (text.size() < kCharacters) {
        text += phrase;
    }
    text.truncate(kCharacters);
    return text;
}

captions::CaptionLook decoratedLook() {
    captions::CaptionLook look;
    look.outlineWidth = captions::kWidestOutline;
    look.shadow = true;
    return look;
}

void captionPaintStall(benchmark::State& state) {
    app::TransparentLabel label(nullptr);
    label.setFont(app::inChineseFace(label.font()));
    label.setFontHeight(static_cast<int>(state.range(0)));
    label.setWordWrap(true);
    label.setTextColour(Qt::white);
    label.setText(longCaption());
    label.resize(kCaptionWidth, kCaptionHeight);
    label.show();
    // Until the window is exposed, repaint() paints nothing.
    if (!QTest::qWaitForWindowExposed(&label)) {
        state.SkipWithError("the caption never showed");
        return;
    }
    const captions::CaptionLook plain;
    const captions::CaptionLook decorated = decoratedLook();
    const auto paintOnce = [&label](const captions::CaptionLook& look) {
        label.setLook(look);
        return secondsFor([&label] { label.repaint(); });
    };
    paintOnce(decorated);  // the first paint loads the glyphs; the window paints often after
    PairedTimes times;
    for (auto _ : state) {
        const double stall = paintOnce(decorated);
        times.add(stall, paintOnce(plain));
        state.SetIterationTime(stall);
    }
    times.report(state, "stall", "plain", "vs_plain");
}
BENCHMARK(captionPaintStall)
    ->Arg(kStartingFontHeight)
    ->Arg(captions::heightFromPoints(std::numeric_limits<int>::max(), 96))
    ->ArgName("font_height")
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
