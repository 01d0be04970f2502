/*
 * Records the user's edits as undo steps after they have already happened. Whenever a control
 * reports a change, both captions' states are compared with the last recorded snapshot, and a
 * difference becomes a CaptionStep holding the before and after states. Undo and redo apply one of
 * those states back through the controls. A picture change becomes a FunctionStep that restores
 * the kept picture and emits pictureTakenBack. While a step is replayed, replaying_ is set so that
 * the signals the replay triggers record nothing.
 */
#include "editing/edit_history.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QUndoCommand>
#include <QUndoStack>

#include <map>
#include <utility>

#include "editing/caption_selection.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// Merge kinds: the steps that one run of the same control makes one.
constexpr int kTyping = 1;
constexpr int kNudging = 2;

// Refers to the history's own flag and run counter, so every step reads and changes those rather
// than copies of them.
struct Replaying {
    bool& active;
    int& run;
};

// A change that has happened already: pushing it does nothing, undo and
// redo show the state before and after it again.
class Step : public QUndoCommand {
public:
    Step(const QString& name, Replaying replaying) : QUndoCommand(name), replaying_(replaying) {}

    void undo() final { replay(false); }
    // QUndoStack::push calls redo straight away; the change is already on screen, so that first
    // call only clears fresh_.
    void redo() final {
        if (fresh_) {
            fresh_ = false;  // pushed after it happened
            return;
        }
        replay(true);
    }

protected:
    virtual void show(bool after) = 0;

private:
    void replay(bool after) {
        // The flag goes back to its old value when replay returns, so recording resumes
        // afterwards.
        const QScopedValueRollback active(replaying_.active, true);
        ++replaying_.run;  // what follows a step taken back or repeated starts afresh
        show(after);
    }

    Replaying replaying_;
    bool fresh_ = true;
};

// Both captions' states before and after a step.
class CaptionStep final : public Step {
public:
    CaptionStep(const QString& name, Replaying replaying, int mergeKind, const QObject* mergeTarget,
                CaptionStates before, CaptionStates after,
                std::function<void(const CaptionStates&)> apply)
        : Step(name, replaying),
          mergeKind_(mergeKind),
          mergeTarget_(mergeTarget),
          run_(replaying.run),
          before_(std::move(before)),
          after_(std::move(after)),
          apply_(std::move(apply)) {}

    // Steps with -1 never merge; QUndoStack tries mergeWith only when a pushed step has the same
    // non-negative id as the top one.
    [[nodiscard]] int id() const override { return mergeKind_; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const CaptionStep*>(other);  // the same id: a CaptionStep
        // For example, typing two letters in one box makes one step; after the focus leaves, run_
        // has grown, and the next letter starts a new step.
        if (later->mergeTarget_ != mergeTarget_ || later->run_ != run_) {
            return false;
        }
        // The merged step keeps its own before state, so one undo returns to the state before the
        // whole run.
        after_ = later->after_;
        return true;
    }

protected:
    void show(bool after) override { apply_(after ? after_ : before_); }

private:
    int mergeKind_;
    const QObject* mergeTarget_;
    int run_;
    CaptionStates before_;
    CaptionStates after_;
    std::function<void(const CaptionStates&)> apply_;
};

// A step that runs one function to take it back and another to repeat it.
class FunctionStep final : public Step {
public:
    FunctionStep(const QString& name, Replaying replaying, std::function<void()> undo,
                 std::function<void()> redo)
        : Step(name, replaying), undo_(std::move(undo)), redo_(std::move(redo)) {}

protected:
    void show(bool after) override { (after ? redo_ : undo_)(); }

private:
    std::function<void()> undo_;
    std::function<void()> redo_;
};

}  // namespace

EditHistory::EditHistory(const MainWindowControls& controls, CaptionSelection& selection,
                         const pictures::PictureStage& stage, QObject* parent)
    : QObject(parent),
      controls_(controls),
      captions_(styledCaptions(controls)),
      bold_(controls.boldCheckBox),
      selection_(selection),
      recorded_(captionStates()),
      stack_(new QUndoStack(this)),
      picture_{nullptr, controls.pictureBox->picture(), {}, {}} {
    // Set while the stack is still empty; past 100 steps, the oldest are dropped.
    stack_->setUndoLimit(kStepLimit);
    for (const StyledCaption& caption : captions_) {
        watchCaption(caption);
    }
    // clicked fires only on the user's clicks, not when a replay calls setChecked.
    connect(bold_, &QCheckBox::clicked, this,
            [this] { recordCaptionStep(QStringLiteral("加粗"), -1, nullptr); });
    connect(&selection, &CaptionSelection::captionPlaced, this,
            [this](TransparentLabel* caption, QRect before, bool byKeys) {
                // An unchanged size means a move, otherwise a resize; only key moves merge, per
                // caption.
                recordCaptionStep(before.size() == caption->size() ? QStringLiteral("移动")
                                                                   : QStringLiteral("调整大小"),
                                  byKeys ? kNudging : -1, caption);
            });
    connect(&stage, &pictures::PictureStage::changed, this,
            [this, &stage](pictures::Arrival arrival) {
                // Only fresh arrivals are recorded; any other arrival records no step.
                if (arrival == pictures::Arrival::fresh) {
                    recordPicture(stage.shown(), stage.name());
                }
            });
}

void EditHistory::watchCaption(const StyledCaption& caption) {
    QLineEdit* textBox = caption.textBox;
    // Lets eventFilter see the box losing focus, which ends the typing run.
    textBox->installEventFilter(this);
    connect(textBox, &QLineEdit::textChanged, this,
            [this, textBox] { recordCaptionStep(QStringLiteral("输入文字"), kTyping, textBox); });
    connect(caption.colourPicker, &ColourPicker::colourChosen, this,
            [this] { recordCaptionStep(QStringLiteral("文字颜色"), -1, nullptr); });
    // After the styling's handler, which stepped the caption's size.
    connect(caption.sizeSpinner, &UpDownControl::arrowPressed, this,
            [this] { recordCaptionStep(QStringLiteral("字号"), -1, nullptr); });
}

CaptionStates EditHistory::captionStates() const {
    return {captionStateOf(captions_[0], *bold_), captionStateOf(captions_[1], *bold_)};
}

void EditHistory::applyCaptionStates(const CaptionStates& states) {
    for (std::size_t index = 0; index < captions_.size(); ++index) {
        applyCaptionState(states.at(index), captions_.at(index), *bold_, selection_);
    }
    // The snapshot becomes what is now on screen, so the next comparison starts from the applied
    // state.
    recorded_ = captionStates();
}

void EditHistory::recordCaptionStep(const QString& name, int mergeKind,
                                    const QObject* mergeTarget) {
    if (replaying_) {
        return;
    }
    const CaptionStates now = captionStates();
    // An unchanged state pushes nothing, for example picking the colour that is already set.
    if (now == recorded_) {
        return;
    }
    // The snapshot moves to the new state, and the old one becomes this step's before.
    const CaptionStates before = std::exchange(recorded_, now);
    stack_->push(
        new CaptionStep(name, {replaying_, run_}, mergeKind, mergeTarget, before, now,
                        [this](const CaptionStates& states) { applyCaptionStates(states); }));
}

void EditHistory::recordPicture(const pictures::ShownPicture& shown,
                                const std::optional<QString>& name) {
    const pictures::KeptPicture before = picture_;
    // What is kept of the picture is limited by the byte budget, and the picture box's size is
    // passed along.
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
    // Steps pushed between beginMacro and endMacro become one entry on the stack.
    stack_->beginMacro(name);
    changes();
    stack_->endMacro();
}

void EditHistory::record(const QString& name, std::function<void()> undo,
                         std::function<void()> redo) {
    // Replayed changes push nothing, so an undo does not add a new step.
    if (replaying_) {
        return;
    }
    stack_->push(new FunctionStep(name, {replaying_, run_}, std::move(undo), std::move(redo)));
}

// Typing merges into one step until the focus leaves the edit box.
bool EditHistory::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        endRun();
    }
    // Returning false lets the edit box still receive its own focus event.
    return false;
}

}  // namespace moxilo::app
