/*
 * Records edits of the captions, the bold box and the shown picture as steps on a QUndoStack, each
 * step being a pair of closures that undo or repeat a change already made. Changes are caught from
 * the controls' own signals. During a replay the replaying flag makes record drop the signals the
 * replay fires, and the run counter keeps later edits from merging into a replayed step.
 */
#include "edit_history.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QUndoCommand>
#include <QUndoStack>

#include <map>
#include <utility>

#include "caption_selection.h"
#include "main_window.h"

namespace moxilo::app {
namespace {

// Merge kinds: the steps that one run of the same control makes one.
constexpr int kTyping = 1;
// QUndoStack tries a merge only between commands with the same id, and -1 means never, so typing
// and nudging never merge with each other.
constexpr int kNudging = 2;

// References into EditHistory's own flag and run counter, shared by each Step it pushes.
struct Replaying {
    bool& active;
    int& run;
};

// A change that has happened already: pushing it does nothing, undo and
// redo run the two halves.
class Step : public QUndoCommand {
public:
    // run_ is read at push time, so a Step merges only with a later one pushed in the same run.
    Step(const QString& name, std::function<void()> undo, std::function<void()> redo,
         Replaying replaying, int mergeKind, const QObject* mergeTarget)
        : QUndoCommand(name),
          undo_(std::move(undo)),
          redo_(std::move(redo)),
          replaying_(replaying),
          mergeKind_(mergeKind),
          mergeTarget_(mergeTarget),
          run_(replaying.run) {}

    void undo() override { replay(undo_); }
    // QUndoStack::push calls redo at once; skipping that first call keeps the change from
    // happening twice.
    void redo() override {
        if (fresh_) {
            fresh_ = false;  // pushed after it happened
            return;
        }
        replay(redo_);
    }
    [[nodiscard]] int id() const override { return mergeKind_; }
    // QUndoStack offers the command just pushed to the top one; the merged step keeps its own undo
    // and takes the later redo, so one undo goes back past the whole run.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const Step*>(other);  // the same id: a Step
        if (later->mergeTarget_ != mergeTarget_ || later->run_ != run_) {
            return false;
        }
        redo_ = later->redo_;
        return true;
    }

private:
    void replay(const std::function<void()>& change) {
        // While change runs, record drops every step, so the signals the replay fires add nothing.
        const QScopedValueRollback active(replaying_.active, true);
        ++replaying_.run;  // what follows a step taken back or repeated starts afresh
        change();
    }

    std::function<void()> undo_;
    std::function<void()> redo_;
    Replaying replaying_;
    int mergeKind_;
    const QObject* mergeTarget_;
    int run_;
    bool fresh_ = true;
};

// The up-down's argument for one step up (1) or down (anything else).
int arrowFor(int argument) {
    return argument == 1 ? 1 : -1;
}

}  // namespace

EditHistory::EditHistory(const MainWindowControls& controls, CaptionSelection& selection,
                         const pictures::PictureStage& stage, QObject* parent)
    : QObject(parent),
      controls_(controls),
      stack_(new QUndoStack(this)),
      picture_{nullptr, controls.pictureBox->picture(), {}, {}} {
    // QUndoStack accepts an undo limit only while it is empty; beyond it the oldest steps are
    // dropped.
    stack_->setUndoLimit(kStepLimit);
    watchCaption(controls.caption1, controls.caption1TextBox, controls.caption1ColourPicker,
                 controls.caption1SizeSpinner);
    watchCaption(controls.caption2, controls.caption2TextBox, controls.caption2ColourPicker,
                 controls.caption2SizeSpinner);
    QCheckBox* bold = controls.boldCheckBox;
    // Each click toggles the box again and emits clicked, so both halves are the same click.
    connect(bold, &QCheckBox::clicked, this, [this, bold] {
        record(
            QStringLiteral("加粗"), [bold] { bold->click(); }, [bold] { bold->click(); });
    });
    connect(
        &selection, &CaptionSelection::captionPlaced, this,
        [this, &selection](TransparentLabel* caption, QRect before, bool byKeys) {
            const QRect after = caption->geometry();
            // A placement with the same size counts as a move, any other as a resize; only
            // placements made by keys merge, per caption.
            record(
                before.size() == after.size() ? QStringLiteral("移动") : QStringLiteral("调整大小"),
                [&selection, caption, before] { selection.place(caption, before); },
                [&selection, caption, after] { selection.place(caption, after); },
                byKeys ? kNudging : -1, caption);
        });
    connect(&stage, &pictures::PictureStage::changed, this,
            [this, &stage](pictures::Arrival arrival) {
                // Only fresh arrivals become steps; a cleared box or any other arrival stays out
                // of the history.
                if (arrival == pictures::Arrival::fresh) {
                    recordPicture(stage.shown(), stage.name());
                }
            });
}

void EditHistory::watchCaption(TransparentLabel* caption, QLineEdit* textBox,
                               ColourPicker* colourPicker, UpDownControl* sizeSpinner) {
    textBox->installEventFilter(this);
    connect(textBox, &QLineEdit::textChanged, this,
            [this, textBox, before = textBox->text()](const QString& after) mutable {
                record(
                    QStringLiteral("输入文字"), [textBox, before] { textBox->setText(before); },
                    [textBox, after] { textBox->setText(after); }, kTyping, textBox);
                before = after;
            });
    connect(colourPicker, &ColourPicker::colourChosen, this,
            [this, colourPicker, before = colourPicker->colour()](const QColor& after) mutable {
                if (after != before) {
                    record(
                        QStringLiteral("文字颜色"),
                        [colourPicker, before] { colourPicker->choose(before); },
                        [colourPicker, after] { colourPicker->choose(after); });
                }
                before = after;
            });
    connect(sizeSpinner, &UpDownControl::arrowPressed, this,
            [this, caption, sizeSpinner, before = caption->fontHeight()](int argument) mutable {
                const int after = caption->fontHeight();
                // Only a press that changed the height is recorded; undo and redo re-emit the
                // opposite or the same arrow rather than set a height.
                if (after != before) {
                    const int arrow = arrowFor(argument);
                    record(
                        QStringLiteral("字号"),
                        [sizeSpinner, arrow] { emit sizeSpinner->arrowPressed(-arrow); },
                        [sizeSpinner, arrow] { emit sizeSpinner->arrowPressed(arrow); });
                }
                before = after;
            });
}

void EditHistory::recordLook(TransparentLabel* caption, const captions::CaptionLook& before,
                             const QString& name) {
    const captions::CaptionLook after = caption->look();
    if (after == before) {
        return;
    }
    record(
        name, [caption, before] { caption->setLook(before); },
        [caption, after] { caption->setLook(after); });
}

void EditHistory::recordPicture(const pictures::ShownPicture& shown,
                                const std::optional<QString>& name) {
    const pictures::KeptPicture before = picture_;
    // The kept picture is made for the box's current size; each half restores its snapshot into
    // picture_ and announces it through pictureTakenBack.
    picture_ = pictureBudget_.keep(shown, name, controls_.pictureBox->size());
    record(
        QStringLiteral("更换图片"),
        [this, before] {
            picture_ = before;
            emit pictureTakenBack(before);
        },
        [this, after = picture_] {
            picture_ = after;
            emit pictureTakenBack(after);
        });
}

void EditHistory::group(const QString& name, const std::function<void()>& changes) {
    // Each step recorded by changes joins one macro, undone and redone as one.
    stack_->beginMacro(name);
    changes();
    stack_->endMacro();
}

void EditHistory::record(const QString& name, std::function<void()> undo,
                         std::function<void()> redo, int mergeKind, const QObject* mergeTarget) {
    if (replaying_) {
        return;
    }
    stack_->push(new Step(name, std::move(undo), std::move(redo), {replaying_, run_}, mergeKind,
                          mergeTarget));
}

// Typing merges into one step until the focus leaves the edit box.
bool EditHistory::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        endRun();
    }
    // Returning false lets the box still handle its own focus-out.
    return false;
}

}  // namespace moxilo::app
