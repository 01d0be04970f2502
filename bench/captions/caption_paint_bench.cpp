// The interface thread's stall while a caption repaints, against the plain
// look's paint of the same label in the same run (counters: the median stall,
// plain_ms and vs_plain, the one over the other):
// - captionPaintStall: a shown caption label of the program's size (200 x 24,
//   wrapped, in the Chinese face) holding 2,000 characters, with the widest
//   outline and the shadow, as the window repaints it when the caption moves
//   or its text changes; one case at the program's starting font height, one
//   at the largest the size spinner reaches.
// - captionPaintOfEmptyGlyphs: the same caption holding what users paste and
//   draws nothing of its own: 200,000 zero-width spaces, or 20,000 combining
//   acute accents.
// - captionRepaintUnchanged: the 2,000 characters repainted with nothing
//   changed, as a moving picture beneath repaints it on every frame; against a
//   paint after a change of look (counters repaint_ms, changed_ms).
// - captionPaintOfHugeBox: a caption box of 8000 x 8000 shown in a window of
//   400 x 300, with the peak memory the paints added (peak_growth_mb).

#include <benchmark/benchmark.h>

#include <QString>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>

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

// A caption label as the program makes it, holding `text`, in a box of
// `size`, shown in a window of `window` (the label's own when empty).
class ShownCaption {
public:
    ShownCaption(const QString& text, int fontHeight, QSize size, QSize window = {})
        : holder_(window.isEmpty() ? nullptr : new QWidget()), label_(holder_.get()) {
        label_.setFont(app::inChineseFace(label_.font()));
        label_.setFontHeight(fontHeight);
        label_.setWordWrap(true);
        label_.setTextColour(Qt::white);
        label_.setText(text);
        label_.resize(size);
        QWidget* shown = &label_;
        if (holder_) {
            holder_->resize(window);
            label_.move(-size.width() / 3, -10);  // its first lines in the window
            shown = holder_.get();
        }
        shown->show();
        // Until the window is exposed, repaint() paints nothing.
        exposed_ = QTest::qWaitForWindowExposed(shown);
    }

    [[nodiscard]] bool exposed() const { return exposed_; }
    // The time one repaint of the label takes with `look`.
    double paintOnce(const captions::CaptionLook& look) {
        label_.setLook(look);
        return secondsFor([this] { label_.repaint(); });
    }

private:
    std::unique_ptr<QWidget> holder_;
    app::TransparentLabel label_;
    bool exposed_ = false;
};

// Decorated paints, each after the plain look's, timed in turn.
void decoratedAgainstPlain(benchmark::State& state, ShownCaption& caption) {
    if (!caption.exposed()) {
        state.SkipWithError("the caption never showed");
        return;
    }
    const captions::CaptionLook plain;
    const captions::CaptionLook decorated = decoratedLook();
    caption.paintOnce(
        decorated);  // the first paint loads the glyphs; the window paints often after
    PairedTimes times;
    for (auto _ : state) {
        const double stall = caption.paintOnce(decorated);
        times.add(stall, caption.paintOnce(plain));
        state.SetIterationTime(stall);
    }
    times.report(state, "stall", "plain", "vs_plain");
}

void captionPaintStall(benchmark::State& state) {
    ShownCaption caption(longCaption(), static_cast<int>(state.range(0)),
                         {kCaptionWidth, kCaptionHeight});
    decoratedAgainstPlain(state, caption);
}
BENCHMARK(captionPaintStall)
    ->Arg(kStartingFontHeight)
    ->Arg(captions::heightFromPoints(std::numeric_limits<int>::max(), 96))
    ->ArgName("font_height")
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void captionPaintOfEmptyGlyphs(benchmark::State& state) {
    const QString text =
        state.range(0) == 0 ? QString(200'000, QChar(0x200B)) : QString(20'000, QChar(0x0301));
    ShownCaption caption(text, kStartingFontHeight, {kCaptionWidth, kCaptionHeight});
    decoratedAgainstPlain(state, caption);
}
BENCHMARK(captionPaintOfEmptyGlyphs)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("acutes")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void captionRepaintUnchanged(benchmark::State& state) {
    ShownCaption caption(longCaption(), kStartingFontHeight, {kCaptionWidth, kCaptionHeight});
    if (!caption.exposed()) {
        state.SkipWithError("the caption never showed");
        return;
    }
    captions::CaptionLook decorated = decoratedLook();
    captions::CaptionLook other = decorated;
    other.outlineColour = Qt::red;
    caption.paintOnce(decorated);
    PairedTimes times;
    for (auto _ : state) {
        const double changed = caption.paintOnce(other);
        const double repaint = caption.paintOnce(other);
        times.add(repaint, changed);
        state.SetIterationTime(repaint);
        std::swap(decorated, other);
    }
    times.report(state, "repaint", "changed", "vs_changed");
}
BENCHMARK(captionRepaintUnchanged)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far, in MiB; 0 where it cannot be read.
double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void captionPaintOfHugeBox(benchmark::State& state) {
    constexpr int kHuge = 8'000;
    ShownCaption caption(longCaption(), kStartingFontHeight, {kHuge, kHuge}, {400, 300});
    const double peakBefore = peakResidentMb();
    decoratedAgainstPlain(state, caption);
    state.counters["peak_growth_mb"] = peakResidentMb() - peakBefore;
}
BENCHMARK(captionPaintOfHugeBox)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
