/*
 * Keeps a model of everything on the test window and emits changed after each edit, so the window
 * is redrawn from that model. Steps call methods such as SetButton, ShowDigit, PlayFile or
 * MoveHand and pass Handler callbacks. The pointer methods route presses, releases and moves to
 * those callbacks, and InputMoment stamps each one with the time of its event. A session runs
 * through StartSession, then WriteResult and Log, which also feed an encrypted journal, then
 * EndSession, which writes the files, and Debrief, which packs them. Every timer goes through
 * services_.scheduler and is killed by id when it is stopped or replaced.
 */
#include "mulbase.h"

#include "timingcheck.h"

#include "engine/controlform.h"
#include "engine/dialogs.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "engine/admin.h"
#include "results/atomicfile.h"
#include "results/recovery.h"
#include "results/resultskey.h"
#include "results/package.h"
#include "results/privacy.h"
#include "results/sessionforms.h"
#include "controls/handpicture.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Spot positions as hundredths of a tenth of the window width (top, left): placed from the
// width alone, so the pattern keeps its shape on any screen.
constexpr int kSpotTop[ScreenModel::kSpots] = {247, 483, 127, 553, 325, 183, 471, 209, 432, 0};
// resize reads both tables per spot as W * value / 1000, using the width for the top as well. The
// last entry, 0 and 0, puts that spot in the window's top-left corner.
constexpr int kSpotLeft[ScreenModel::kSpots] = {267, 165, 133, 400, 644, 475, 568, 754, 810, 0};
// The side of each spot in pixels; it does not scale with the window.
constexpr int kSpotSize = 40;

// The colour given to a clickable digit while the pointer is over it; endDigitHighlight turns it
// back to black.
constexpr Color kDigitHighlight = colors::Blue;

// Turns each two-character sequence of a backslash and 'n' into a real newline, searching again
// from the start after each change: "a\nb" becomes "a", newline, "b".
QString replaceLineBreaks(QString text) {
    for (int i = text.indexOf(QLatin1String("\\n")); i >= 0; i = text.indexOf(QLatin1String("\\n")))
        text.replace(i, 2, QLatin1Char('\n'));
    return text;
}

}  // namespace

// The data folder given to the session folder is fixed here, so the data folder must be set in
// services before construction.
MulBase::MulBase(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), sessionFolder_(services_.dataDir) {
    for (int i = 0; i < ScreenModel::kButtons; ++i) {
        // One sender per button, handed to its handler as the sender so the handler can tell
        // buttons apart by tag.
        buttonSenders_[i] = new ControlSender(QStringLiteral("Button%1").arg(i + 1), i, this);
        model_.buttons[i].tag = i;
    }
    for (int i = 0; i < ScreenModel::kDigits; ++i)
        digitSenders_[i] = new ControlSender(QStringLiteral("DigitMemo%1").arg(i), i, this);
    // A change to any painted control or the hand sprite becomes one changed signal for the
    // window.
    for (PaintedControl* c : model_.paintedControls()) connect(c, &PaintedControl::changed, this, &MulBase::changed);
    connect(&model_.sprite, &TSprite::moved, this, &MulBase::changed);
    // Lays out the fixed items for the model's starting size; later window sizes come through
    // resize again.
    resize(model_.size);
    // Checked once here; StartSession refuses every session outside demonstration mode while this
    // text is not empty.
    resultsKeyProblem_ = resultsKeyProblem(services_.resultsPublicKey);
    // Every log line also goes to the session journal; journalLine does nothing while no journal
    // is open.
    log_.journal = [this](const QString& line) { journalLine(SessionJournal::Kind::Log, line); };
    // Each model change marks a new screen state, so onsets_ can time when it reaches the display
    // and report the lag through onOnScreen.
    connect(this, &MulBase::changed, this, [this] { onsets_.screenChanged(); });
    onsets_.onOnScreen = [this](qint64 lagUs) { Log(stimulusOnScreenLine(lagUs)); };
}

MulBase::~MulBase() {
    // A session still open when the program ends keeps its journal; whoever listened to the
    // log may be gone by now.
    log_.onLine = nullptr;
    // Both hooks are cleared before closeJournal, so the lines it logs go nowhere outside this
    // object.
    log_.journal = nullptr;
    closeJournal(false);
    // Every timer is stopped so the scheduler cannot call back into a destroyed host.
    stopSpotTimer();
    StopClock();
    stopHandTimer();
    if (spots_.highlightTimer) services_.scheduler->kill(spots_.highlightTimer);
}

// ---- layout ------------------------------------------------------------------------------------

MulBase::Placement MulBase::placement(const PercentRect& r) const {
    // Turns percent edges into pixels with integer division; Right and Bottom are edges, not
    // sizes. For W = 800, Left 10 and Right 35 give left 80 and width 280 - 80 = 200.
    const int W = model_.size.width(), H = model_.size.height();
    Placement p;
    p.left = W * r.Left / 100;
    p.top = H * r.Top / 100;
    p.width = W * r.Right / 100 - p.left;
    p.height = H * r.Bottom / 100 - p.top;
    return p;
}

QRect MulBase::place(const PercentRect& r) const {
    const Placement p = placement(r);
    // A negative size (right edge left of the left edge) is drawn as nothing.
    return QRect(p.left, p.top, qMax(0, p.width), qMax(0, p.height));
}

// Logs the placement before the clamp in place, so a negative width shows in the log.
void MulBase::logPlacement(const QString& name, const PercentRect& r) {
    const Placement p = placement(r);
    Log(QStringLiteral("%1 at %2, %3 of size %4 by %5.").arg(name).arg(p.left).arg(p.top).arg(p.width).arg(p.height));
}

// The instruction box keeps a 16-pixel margin and 40% of the height. The memo gets only its left
// and width here, since SetMemo sets its top and height. The flash is centred at a fixed size.
void MulBase::resize(QSize size) {
    model_.size = size;
    const int W = size.width(), H = size.height();
    model_.instruction.bounds = QRect(16, 16, W - 33, H * 4 / 10);
    model_.memo.bounds.setLeft(24);
    model_.memo.bounds.setWidth(W - 49);
    model_.flash.bounds = QRect((W - ScreenModel::kFlashSize.width()) / 2, (H - ScreenModel::kFlashSize.height()) / 2,
                                ScreenModel::kFlashSize.width(), ScreenModel::kFlashSize.height());
    // For W = 1000, the second spot lands at 165, 483.
    for (int i = 0; i < ScreenModel::kSpots; ++i)
        model_.spots[i].bounds = QRect(W * kSpotLeft[i] / 1000, W * kSpotTop[i] / 1000, kSpotSize, kSpotSize);
    Q_EMIT changed();
}

// ---- screen ------------------------------------------------------------------------------------

void MulBase::ClearScreen() {
    // Clears a step's screen. The five spots lose their handlers, so a tap on a stale spot reaches
    // nothing. The flash, the background, the matrix and the hand sprite are left as they are.
    StopClock();
    model_.clock.setVisible(false);
    model_.instruction.visible = false;
    model_.memo.visible = false;
    model_.memoFrameVisible = false;
    model_.progressBar.setVisible(false);
    for (TTappingSpot* spot : {&model_.redSpot, &model_.greenSpot, &model_.yellowSpot, &model_.blueSpot, &model_.purpleSpot}) {
        spot->setVisible(false);
        spot->OnClick.clear();
        spot->OnDblClick.clear();
        spot->OnMouseDown.clear();
        spot->OnMouseUp.clear();
    }
    model_.trafficLights.setVisible(false);
    model_.trail.setVisible(false);
    model_.trail.ClearCircles();
    model_.whiteCard.visible = false;
    model_.image.visible = false;
    model_.maze.setVisible(false);
    // The highlight ends before the digits are hidden, so the highlighted digit gets its black
    // colour back and highlightedDigit returns to -1.
    endDigitHighlight();
    for (auto& d : model_.digits) d.visible = false;
    HideButtons();
    HideFields();
    StopSpotSequence();
    Q_EMIT changed();
}

// Tags go back to the button's own index on both the item and its sender, and handlers are
// dropped, so a hidden button cannot fire.
void MulBase::HideButtons() {
    for (int i = 0; i < ScreenModel::kButtons; ++i) {
        ButtonItem& b = model_.buttons[i];
        b.visible = false;
        b.onClick.clear();
        b.tag = i;
        buttonSenders_[i]->setTag(i);
    }
    Q_EMIT changed();
}

// An index out of range is ignored. The button is enabled only when it has a handler, a font size
// of zero or less means 12, and the glyph is cleared, so SetButtonGlyph must come after this call.
void MulBase::SetButton(int index, const QString& caption, const PercentRect& rect, Handler onClick, int fontSize,
                        Color fontColor) {
    if (index < 0 || index >= ScreenModel::kButtons) return;
    ButtonItem& b = model_.buttons[index];
    b.onClick = std::move(onClick);
    b.glyph = QImage();
    b.enabled = bool(b.onClick);
    b.tag = index;
    buttonSenders_[index]->setTag(index);
    b.caption = caption;
    b.bounds = place(rect);
    b.visible = true;
    logPlacement(QStringLiteral("SetButton: \"%1\"").arg(caption), rect);
    b.fontSize = fontSize > 0 ? fontSize : 12;
    b.fontColor = fontColor;
    Q_EMIT changed();
}

// Only sets the picture; it does not show the button, and an index out of range is ignored.
void MulBase::SetButtonGlyph(int index, const QImage& bitmap) {
    if (index < 0 || index >= ScreenModel::kButtons) return;
    model_.buttons[index].glyph = bitmap;
    Q_EMIT changed();
}

// Captions and edit texts are kept; only visibility and the centring that SetProgress gives field
// 0 are reset.
void MulBase::HideFields() {
    for (auto& f : model_.fields) {
        f.label.visible = false;
        f.labelCentred = false;
        f.editVisible = false;
    }
    Q_EMIT changed();
}

void MulBase::SetField(int index, const PercentRect& labelRect, const QString& labelCaption,
                       const PercentRect& editRect, const QString& editText) {
    // An index out of range is ignored; both the label and the edit box become visible.
    if (index < 0 || index >= ScreenModel::kFields) return;
    FieldItem& f = model_.fields[index];
    f.label.caption = labelCaption;
    f.label.bounds = place(labelRect);
    f.label.visible = true;
    f.editText = editText;
    f.editBounds = place(editRect);
    f.editVisible = true;
    Q_EMIT changed();
}

QString MulBase::GetFieldText(int index) {
    // An index out of range gives an empty string.
    if (index < 0 || index >= ScreenModel::kFields) return QString();
    return model_.fields[index].editText;
}

void MulBase::setFieldText(int index, const QString& text) {
    if (index < 0 || index >= ScreenModel::kFields) return;
    model_.fields[index].editText = text;
    Q_EMIT changed();
}

// The height goes back to 40% of the window because SetMemo shrinks the instruction to 10%. Empty
// text hides the box.
void MulBase::SetInstruction(const QString& text) {
    LabelItem& m = model_.instruction;
    m.bounds.setHeight(model_.size.height() * 4 / 10);
    m.caption = replaceLineBreaks(text);
    m.visible = !m.caption.isEmpty();
    Q_EMIT changed();
}

// Empty text hides the memo and leaves the instruction's size alone.
void MulBase::SetMemo(const QString& text, int bottomPercent) {
    const QString t = replaceLineBreaks(text);
    if (t.isEmpty()) {
        model_.memo.visible = false;
        Q_EMIT changed();
        return;
    }
    const int H = model_.size.height();
    model_.instruction.bounds.setHeight(H / 10);
    LabelItem& m = model_.memo;
    m.caption = t;
    // The memo starts at 20% of the height below a visible instruction, otherwise 10 pixels under
    // the instruction's top. For H = 600, a visible instruction and bottomPercent 90, the memo is
    // at top 120 with height 540 - 120 = 420.
    const int top = model_.instruction.visible ? H * 2 / 10 : model_.instruction.bounds.top() + 10;
    m.bounds = QRect(24, top, model_.size.width() - 49, qMax(0, bottomPercent * H / 100 - top));
    m.visible = true;
    // The frame is drawn 10 pixels outside the memo on every side.
    model_.memoFrame = m.bounds.adjusted(-10, -10, 10, 10);
    model_.memoFrameVisible = true;
    Q_EMIT changed();
}

// A null picture hides the image and keeps its last picture and place.
void MulBase::ShowPicture(const QImage* picture, const PercentRect& rect) {
    if (!picture) {
        model_.image.visible = false;
    } else {
        model_.image.picture = *picture;
        model_.image.bounds = place(rect);
        model_.image.visible = true;
    }
    Q_EMIT changed();
}

// With no font given, the flash uses Font::flashDefault.
void MulBase::ShowFlash(const QString& text, const Font* font) {
    model_.flash.text = text;
    model_.flash.font = font ? *font : Font::flashDefault();
    model_.flash.visible = true;
    Q_EMIT changed();
}

void MulBase::HideFlash() {
    model_.flash.visible = false;
    Q_EMIT changed();
}

void MulBase::SetWhiteCard(const PercentRect& rect, Color color) {
    model_.whiteCard.color = color;
    model_.whiteCard.bounds = place(rect);
    model_.whiteCard.visible = true;
    Q_EMIT changed();
}

void MulBase::SetBackground(Color color) {
    model_.background = color;
    Q_EMIT changed();
}

// ---- digits --------------------------------------------------------------------------------------

void MulBase::ShowDigit(int index, const QString& text, const PercentRect& rect, Handler onClick, Color color) {
    // For any valid index the instruction is hidden, even when the digit itself is being removed.
    // Empty text hides the digit, drops its handler and releases the highlight index without
    // resetting the colour. The font is two-thirds of the box height, so a 60-pixel box gives 40.
    if (index < 0 || index >= ScreenModel::kDigits) return;
    model_.instruction.visible = false;
    DigitItem& d = model_.digits[index];
    if (text.isEmpty()) {
        d.visible = false;
        d.onClick.clear();
        if (model_.highlightedDigit == index) model_.highlightedDigit = -1;
        Q_EMIT changed();
        return;
    }
    d.caption = text;
    d.onClick = std::move(onClick);
    d.fontColor = color;
    d.bounds = place(rect);
    d.visible = true;
    // Only clickable digits are logged with their place.
    if (d.onClick) logPlacement(QStringLiteral("ShowDigit \"%1\"").arg(text), rect);
    d.fontHeight = d.bounds.height() * 2 / 3;
    Q_EMIT changed();
}

void MulBase::endDigitHighlight() {
    // Does nothing while no digit is highlighted (-1).
    const int h = model_.highlightedDigit;
    if (h < 0) return;
    model_.digits[h].fontColor = colors::Black;
    model_.highlightedDigit = -1;
    Q_EMIT changed();
}

// ---- progress and clock --------------------------------------------------------------------------

void MulBase::SetProgress(int position, int max, const PercentRect& rect) {
    // A max of zero or less hides only the bar; the caption borrowed from field 0 stays as it was.
    if (max <= 0) {
        model_.progressBar.setVisible(false);
        return;
    }
    model_.progressBar.setMax(max);
    model_.progressBar.setPosition(position);
    // The top half of the rectangle holds the bar and the bottom half the caption: with Top 80 and
    // Bottom 90 the split is at 85. As the caption is field 0's label, SetField(0, ...) or
    // HideFields will overwrite or hide it.
    const int mid = (rect.Top + rect.Bottom) / 2;
    placeControl(model_.progressBar, {rect.Left, rect.Top, rect.Right, mid});
    LabelItem& caption = model_.fields[0].label;
    caption.bounds = place({rect.Left, mid, rect.Right, rect.Bottom});
    caption.caption = QStringLiteral("Overall Progress - %1 out of %2").arg(position).arg(max);
    caption.visible = true;
    model_.fields[0].labelCentred = true;
    Q_EMIT changed();
}

// Only sets up and shows the clock; StartClock makes it run.
void MulBase::SetClock(const QString& caption, const PercentRect& rect, int position, int max) {
    model_.clock.setMax(max);
    model_.clock.setPosition(position);
    model_.clock.setCaption(caption);
    placeControl(model_.clock, rect);
}

// Stops any running clock first, so only one timer counts. Each second adds one, and when the
// position reaches max the clock stops and onFull runs once. From 0 with max 30, that is after
// about 30 seconds.
void MulBase::StartClock(Handler onFull) {
    StopClock();
    clockFull_ = std::move(onFull);
    clockTimer_ = services_.scheduler->start(1000, [this] {
        model_.clock.setPosition(model_.clock.position() + 1);
        if (model_.clock.position() >= model_.clock.max()) {
            StopClock();
            if (clockFull_) {
                // The handler is moved out before it runs, so a handler that calls StartClock
                // again can store its own.
                Handler full = std::move(clockFull_);
                clockFull_.clear();
                full(this);
            }
        }
    }, true);
}

void MulBase::StopClock() {
    // The id goes back to 0, so a second call, or the destructor, kills nothing twice.
    if (clockTimer_) services_.scheduler->kill(clockTimer_);
    clockTimer_ = 0;
}

void MulBase::placeControl(PaintedControl& control, const PercentRect& rect) {
    control.setBounds(place(rect));
    control.setVisible(true);
}

// ---- frames --------------------------------------------------------------------------------------

void MulBase::setControlForm(ControlForm* form) {
    form_ = form;
    // The flag is cached in the model for drawing; windowShown refreshes it from the form.
    model_.demonstrationMode = form && form->demonstrationMode();
}

bool MulBase::demonstrationMode() const { return form_ && form_->demonstrationMode(); }

void MulBase::StartFrame(TQFrameBase* frame) {
    // The timing report is taken before the frame changes, so it is logged under the frame that
    // produced it.
    reportTiming();
    currentFrame_ = frame;
    // A null frame only clears the current frame.
    if (frame) frame->Run(this, false);
}

void MulBase::StopRunningStep() {
    // Every flash of the form is cancelled before the current frame is told to stop.
    if (form_)
        for (TQFlash* flash : form_->findChildren<TQFlash*>()) flash->Cancel(this);
    if (TQFrameBase* f = currentFrame()) f->Stop();
}

void MulBase::windowShown() {
    model_.demonstrationMode = demonstrationMode();
    if (!services_.dataDir.isEmpty()) {
        // Recovery runs once, when the window first shows. Its notes are logged now and kept, to
        // be logged again into the first session's fresh log by StartSession.
        recoveryNotes_ = recoverDataFolder(services_.dataDir, services_.scheduler->wallClock());
        for (const QString& note : recoveryNotes_) Log(note);
    }
    StartFrame(form_ ? form_->WelcomeScreen() : nullptr);
    HideFlash();
}

// Unlike StartFrame, this does not run the frame; it records the frame as current, logs it and
// calls betweenSteps.
void MulBase::GoToFrame(TQFrameBase* frame, Handler onReturn) {
    if (onReturn) {
        // The stack holds at most kReturnStackSize handlers.
        if (int(returnStack_.size()) >= kReturnStackSize) {
            // Nothing already pending is overwritten; this return is refused and said so.
            Log(QStringLiteral("Return stack full (%1 entries): the return to the caller of \"%2\" was not kept.")
                    .arg(kReturnStackSize)
                    .arg(frame ? frame->Name() : QString()));
        } else {
            returnStack_.push_back(std::move(onReturn));
        }
    }
    reportTiming();
    currentFrame_ = frame;
    Log(QStringLiteral("Go to frame: \"%1\".").arg(frame ? frame->Name() : QString()));
    if (services_.betweenSteps) services_.betweenSteps();
}

void MulBase::reportTiming() {
    // Lags are taken even when there is no timing report, so they never carry over into the next
    // frame's report.
    const std::vector<qint64> onsetLags = onsets_.takeLags();
    if (const std::optional<TimingReport> r = services_.scheduler->takeTimingReport())
        Log(timingCheckLine(currentFrame_ ? currentFrame_->Name() : QStringLiteral("start-up"), *r, onsetLags));
}

// Returns run last-in, first-out: the handler stored by the most recent GoToFrame runs first. With
// no return left the battery is over, so timing is reported, a new session is offered, and the
// window closes.
void MulBase::FrameFinished() {
    if (!returnStack_.empty()) {
        Handler back = std::move(returnStack_.back());
        returnStack_.pop_back();
        back(this);
        return;
    }
    reportTiming();
    StartSession();
    services_.platform->closeWindow();
}

// The welcome screen starts before the new session is asked for, and the screen is cleared after
// both.
void MulBase::RestartBattery() {
    StartFrame(form_ ? form_->WelcomeScreen() : nullptr);
    HideFlash();
    StartSession();
    ClearScreen();
}

// ---- results and log -----------------------------------------------------------------------------

void MulBase::SetResultSection(const QString& name) { section_ = name; }

void MulBase::WriteResult(const QString& key, const QString& value) {
    // Every result is logged, even when no session is open to hold it.
    Log(QStringLiteral("%1.%2 = %3").arg(section_, key, value));
    if (results_) {
        // results_ exists only between StartSession and EndSession. The line joins the section,
        // key and value with tabs: "Digits", "Span" and "7" give "Digits\tSpan\t7".
        const QString line = section_ + QLatin1Char('\t') + key + QLatin1Char('\t') + value;
        results_->append(line);
        journalLine(SessionJournal::Kind::Result, line);
        if (onResult) onResult(line);
        return;
    }
    const QString failure = QStringLiteral("Failed to write results to disk.");
    // Without an open session, the failure goes to the control computer when it accepts it;
    // otherwise a dialog shows it.
    if (reportToControlComputer && reportToControlComputer(failure)) return;
    services_.dialogs->message(failure, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
}

// Each line is stamped with the scheduler's wall clock.
void MulBase::Log(const QString& text) { log_.write(services_.scheduler->wallClock(), text); }

// The initial form, shown again (as the form itself stays open) until its answers are a
// session number of 1 or 2 and a subject ID. False when it is cancelled.
bool MulBase::askInitialForm() {
    // The same map is shown again each time round, so the operator sees what was typed. The first
    // session number is preset.
    QMap<QString, QString> fields{{QStringLiteral("edSubject"), QString()},
                                  {QStringLiteral("lbVersion"), sessionforms::sessionNumbers().first()}};
    for (;;) {
        if (services_.dialogs->showForm(QStringLiteral("TIniForm"), fields) != modal::Ok) return false;
        const QString subject = sessionforms::oneLine(fields.value(QStringLiteral("edSubject")));
        const QString version = fields.value(QStringLiteral("lbVersion"));
        const QString problem = sessionforms::checkInitial(subject, version);
        if (problem.isEmpty()) {
            // The mode is the version's position in the session number list.
            controlMode_ = int(sessionforms::sessionNumbers().indexOf(version));
            subject_ = subject;
            sessionNumber_ = version;
            // The marker joins subject and version, e.g. "S12" and "2" give "S12-2". It names the
            // package and marks the session as unsaved until Debrief saves it.
            sessionMarker_ = subject + QLatin1Char('-') + version;
            packagePath_ = defaultPackagePath(sessionMarker_);
            sessionFolder_.markUnsaved(sessionMarker_);
            return true;
        }
        services_.dialogs->message(problem, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
    }
}

QString MulBase::packageFolder() const {
    // Absolute, so that a data folder given relative to where the program started is not
    // applied twice when the operator's answer is made absolute.
    return QDir(services_.dataDir)
        .absoluteFilePath(services_.packageFolder.isEmpty() ? QStringLiteral("packages") : services_.packageFolder);
}

QString MulBase::defaultPackagePath(const QString& marker) const {
    // unusedPath gives a name no existing package has.
    return package::unusedPath(sessionforms::defaultPackagePath(packageFolder(), SessionFolder::fileNameOf(marker)));
}

ErrorOr<void> MulBase::writePackage(const package::Sources& sources, const QString& path) {
    // A pack hook in services replaces the built-in package writer.
    return services_.pack ? services_.pack(sources, path) : package::write(sources, path);
}

// What the package of a session that did not end with its files saved holds in their place.
QString MulBase::packageContentsNote(const QString& marker, const package::Sources& sources) {
    // Says whether a journal or recordings were found for the session, so the operator knows what
    // stands in for the missing plain files.
    const QString journal = sources.journal.isEmpty()
                                ? QStringLiteral("no journal of it was found, so the package holds no results or log of it")
                                : QStringLiteral("its results and log are in the package only as its session journal \"%1\"")
                                      .arg(package::journalRecordName(sources.journal));
    const QString recordings = sources.recordingsDir.isEmpty()
                                   ? QStringLiteral("no recordings of it were found")
                                   : QStringLiteral("its recordings are taken from \"%1\"").arg(sources.recordingsDir);
    return QStringLiteral("The session \"%1\" did not end with its files saved: %2; %3.").arg(marker, journal, recordings);
}

bool MulBase::Debrief() {
    // The unsaved session is the one the session folder has marked, which may be an earlier
    // session than this run's.
    const QString marker = sessionFolder_.unsavedSession();
    // Decided before the form is shown: the files are those of the session named in "hot.txt".
    const package::Sources sources = sessionFolder_.unsavedSessionSources();
    sessionforms::Debriefing d;
    if (auto* admin = qobject_cast<TQAdmin*>(form_ ? form_->Administration() : nullptr)) {
        // Rows 1 to kRestartRows of the administration frame are asked; each restarted test needs
        // a reason on the form.
        for (int i = 1; i <= sessionforms::kRestartRows; ++i)
            if (admin->WasRestarted(i)) d.restarts.push_back({admin->NameAt(i), QString()});
    }
    QMap<QString, QString> fields;
    // A package path chosen at the start is checked again, as a file of that name may have
    // appeared since.
    fields[QStringLiteral("edFileName")] =
        packagePath_.isEmpty() ? defaultPackagePath(marker) : package::unusedPath(packagePath_);
    // The form grows with the number of restarted tests.
    fields[QStringLiteral("Height")] = QString::number(sessionforms::finalFormHeight(int(d.restarts.size())));
    for (size_t i = 0; i < d.restarts.size(); ++i) fields[QStringLiteral("testname%1").arg(i)] = d.restarts[i].testName;
    // The form stays open (is shown again with what was typed) until its answers hold.
    for (;;) {
        if (services_.dialogs->showForm(QStringLiteral("TFinalFrm"), fields) != modal::Ok) return false;
        // A relative answer is taken as relative to the data folder.
        const QString chosen = QDir(services_.dataDir).absoluteFilePath(fields.value(QStringLiteral("edFileName")));
        // An earlier session's package is never replaced: the next free running number is used.
        d.packagePath = package::unusedPath(chosen);
        if (d.packagePath != chosen)
            Log(QStringLiteral("The package \"%1\" exists already; this one is written as \"%2\".").arg(chosen, d.packagePath));
        d.comments = fields.value(QStringLiteral("edComments"));
        d.operatorId = fields.value(QStringLiteral("edID"));
        for (size_t i = 0; i < d.restarts.size(); ++i) d.restarts[i].reason = fields.value(QStringLiteral("reason%1").arg(i));
        QString problem;
        // Checked in order: the answers, then that the package can be created and debrief.txt is
        // written, then the package itself. The first failure is shown and the form opens again.
        if (const auto p = sessionforms::checkFinal(d)) {
            problem = p->message;
        } else if (!package::checkCreatable(d.packagePath) ||
                   !writeFileAtomically(QDir(services_.dataDir).filePath(QStringLiteral("debrief.txt")),
                                        sessionforms::debriefText(d))) {
            problem = QStringLiteral("Failed to create the file.");
        } else if (const ErrorOr<void> packed = writePackage(sources, d.packagePath); !packed) {
            // The session stays unsaved ("hot.txt" is kept) until a package is written.
            Log(QStringLiteral("The package was not written: %1").arg(packed.error()));
            problem = QStringLiteral("Failed to write to a file: ") + d.packagePath;
        } else {
            Log(QStringLiteral("Package written: \"%1\".").arg(d.packagePath));
            // The operator is told when the package holds a journal or recordings in place of the
            // session's own plain files.
            if (!sources.plainFilesOwn) {
                const QString note = packageContentsNote(marker, sources);
                Log(note);
                services_.dialogs->notice(note, QStringLiteral("Information"));
            }
            // Only now is the session marked saved, and the chosen path dropped so the next
            // session gets a new default.
            sessionFolder_.markSaved();
            if (services_.packaged) services_.packaged(d.packagePath, marker);
            packagePath_.clear();
            services_.dialogs->notice(QStringLiteral("The session is saved in the package\n%1").arg(d.packagePath),
                                      QStringLiteral("Debriefing"));
            return true;
        }
        services_.dialogs->message(problem, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
    }
}

bool MulBase::offerToSave() {
    // Returns true when no session is unsaved, or when the operator answers No. Yes returns
    // whether Debrief saved, and Cancel returns false.
    const QString marker = sessionFolder_.unsavedSession();
    if (marker.isEmpty()) return true;
    const MessageAnswer a = services_.dialogs->message(
        QStringLiteral("Test results for \"%1\" haven't been saved, yet. Do you want to save them now?").arg(marker),
        QStringLiteral("Results not saved!"), MessageIcon::Question, MessageButtons::YesNoCancel);
    if (a == MessageAnswer::Cancel) return false;
    return a != MessageAnswer::Yes || Debrief();
}

bool MulBase::StartSession() {
    // Outside demonstration mode, no session starts while the results key has a problem.
    if (!demonstrationMode() && !resultsKeyProblem_.isEmpty()) {
        Log(resultsKeyProblem_);
        services_.dialogs->message(resultsKeyProblem_, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    QStringList earlierFiles;
    // Demonstration mode asks no forms and keeps no journal. Its results are still collected but
    // dropped by EndSession.
    if (!demonstrationMode()) {
        if (!offerToSave()) return false;
        if (!askInitialForm()) return false;
        // The earlier session's spoken answers are moved before the steps reset them.
        earlierFiles = sessionFolder_.openSession(sessionMarker_, recordingPlaceholder());
    }
    // Frames are reset after the session folder is opened, as the comment above requires.
    if (form_) form_->ResetFrames(this);
    // An empty list opens the session for WriteResult; the log is cleared, so only notes logged
    // from here on belong to this session.
    results_ = QStringList();
    log_.clear();
    if (!demonstrationMode()) {
        // The journal of a session replaced before it ended is kept, as nothing was saved.
        closeJournal(false);
        openJournal();
        if (isDemonstrationKey(services_.resultsPublicKey)) Log(demonstrationKeyNotice());
        for (const QString& note : std::exchange(recoveryNotes_, {})) Log(note);
        for (const QString& note : earlierFiles) Log(note);
    }
    // Every session's files get their own key and IV; should the random source fail here,
    // the encoder tries again before the first file and reports it if it fails there too.
    if (auto filled = keyPool().refill(); !filled) Log(filled.error());
    // Touches are logged and stir the key pool only while a session runs.
    touchMonitor_ = true;
    return true;
}

void MulBase::EndSession() {
    // Touches stop being logged and stirring the key pool from here on.
    touchMonitor_ = false;
    // With no open session nothing is written.
    if (!results_) {
        // Writing an empty list here would replace the files of the session that did end.
        Log(QStringLiteral("No session is open: no results written."));
        return;
    }
    if (demonstrationMode()) {
        results_.reset();
        return;
    }
    writeSessionFiles();
}

// A journal that cannot be created does not stop the session; the operator is warned instead.
void MulBase::openJournal() {
    auto created = SessionJournal::create(services_.dataDir, subject_, sessionNumber_, services_.scheduler->wallClock(),
                                          services_.resultsPublicKey);
    journalFailing_ = false;
    if (created) {
        journal_ = std::move(created).value();
        // The session folder records the journal path so a later Debrief can pack it if the files
        // are never saved.
        sessionFolder_.noteJournal(sessionMarker_, journal_->path());
        return;
    }
    const QString text = QStringLiteral("%1. The session runs, but until it ends its results exist only in memory.")
                             .arg(created.error());
    Log(text);
    services_.dialogs->message(text, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
}

void MulBase::closeJournal(bool filesSaved) {
    // The journal is moved out first, so the lines logged below are not journalled into it.
    std::unique_ptr<SessionJournal> journal = std::move(journal_);
    if (!journal) return;
    if (filesSaved) {
        journal->discard();
        return;
    }
    // An unsaved session's journal is kept and its new name logged.
    const ErrorOr<QString> kept = journal->keep();
    Log(kept ? QStringLiteral("Session journal kept as \"%1\".").arg(kept.value()) : kept.error());
}

// Does nothing without a journal.
void MulBase::journalLine(SessionJournal::Kind kind, const QString& text) {
    if (!journal_) return;
    const ErrorOr<void> appended = journal_->append(kind, text);
    if (appended) {
        journalFailing_ = false;
    } else if (!journalFailing_) {
        // The flag is set before Log, whose journal hook comes back here, so the failure is logged
        // once and not again through itself. A later success clears it, so a new failure is
        // reported again.
        journalFailing_ = true;  // said once, and tried again with every line
        Log(appended.error());
    }
}

// Results first, then (with the list gone) the log, so that a failure with the results is
// in the log. Files the data folder cannot take are kept encoded elsewhere, and the operator
// is told where; nothing is reported as saved that was not.
void MulBase::writeSessionFiles() {
    QStringList notes;
    // Notes from moving an earlier session's files out of the way go into this session's log
    // before it is saved.
    const bool plainNamesFree = sessionFolder_.prepareSessionFiles(sessionMarker_, notes);
    for (const QString& note : notes) Log(note);
    // Without free plain names the data folder takes none of this session's files.
    SessionFiles files(plainNamesFree ? services_.dataDir : QString(), services_.resultsPublicKey, services_.fallbackFolders);
    // Only the last error is logged, while the log can still take it.
    if (!files.save(QLatin1String(SessionFiles::ResultsFileName), *results_, keyPool())) Log(files.errors().last());
    results_.reset();
    files.save(QLatin1String(SessionFiles::LogFileName), log_.lines(), keyPool());
    // The keys are wiped once both files are encoded, so no later file reuses them.
    keyPool().wipe();
    if (!files.allSaved()) {
        const QString folder = files.keepUnsaved(services_.scheduler->wallClock());
        Log(folder.isEmpty() ? QStringLiteral("Session files kept in memory only.")
                             : QStringLiteral("Session files kept in \"%1\".").arg(folder));
        // Counts the sessions whose files exist nowhere but in memory.
        if (folder.isEmpty()) ++sessionsInMemoryOnly_;
        services_.dialogs->message(files.operatorReport(), QStringLiteral("Error"), MessageIcon::Error,
                                   MessageButtons::Ok);
    }
    // The one place where a session's files leave for the upload.
    if (services_.transmit) services_.transmit(files);
    // The journal goes once the files are in the data folder; otherwise it is one more copy.
    const bool inDataFolder = files.allSaved() && files.fallbackFolder().isEmpty();
    // Only a complete save into the data folder marks the files written and lets the journal be
    // discarded.
    if (inDataFolder) sessionFolder_.noteFilesWritten(sessionMarker_);
    closeJournal(inDataFolder);
    // Unsaved files are kept in memory for the rest of the run.
    if (!files.allSaved()) unsavedSessions_.push_back(std::move(files));
}

QByteArray MulBase::recordingPlaceholder() {
    // The file the recording steps copy over a recording before they record.
    const std::optional<QString> path = existingFile(QStringLiteral("Sounds\\Empty.wav"));
    QFile f(path.value_or(QString()));
    // Reads at most 1 << 20 bytes (1 MiB); a missing or unreadable file gives an empty array.
    return path && f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// ---- touches -------------------------------------------------------------------------------------

void MulBase::stirKeyPool(QPoint screenPoint) {
    // Does nothing outside a session.
    if (!touchMonitor_) return;
    // Every mouse message stirs the key pool with its position and moment.
    const auto moment = quint32(services_.scheduler->now());
    // x fills the low 16 bits and y is shifted above them, then the moment is XORed in: (100, 200)
    // gives 0x00C80064 before the moment.
    keyPool().mix(quint32(screenPoint.x()) ^ (quint32(screenPoint.y()) << 16) ^ moment);
}

void MulBase::recordTouch(QPoint screenPoint, bool down, const QString& what) {
    // The point is in screen coordinates; it is kept as the last touch and logged with what
    // happened.
    if (!touchMonitor_) return;
    stirKeyPool(screenPoint);
    lastTouch_ = screenPoint;
    touchDown_ = down;
    Log(QStringLiteral("%1 (%2, %3).").arg(what).arg(screenPoint.x()).arg(screenPoint.y()));
}

bool MulBase::GetLastTouch(int& xPercent, int& yPercent, bool& down) {
    // Converts the last screen point to percent of the window: with origin 0, 0, a touch at 400,
    // 300 in 800 by 600 gives 50, 50. The return value is the same as down.
    xPercent = (lastTouch_.x() - windowOrigin_.x()) * 100 / model_.size.width();
    yPercent = (lastTouch_.y() - windowOrigin_.y()) * 100 / model_.size.height();
    down = touchDown_;
    return down;
}

// Holds the time of the input event being handled for as long as its handlers run.
class MulBase::InputMoment {
public:
    // The earlier time is kept and put back on destruction, so a moment made inside another (the
    // tap in pointerUp) restores the outer one. With no event time, the current time is used.
    InputMoment(MulBase& host, std::optional<qint64> eventTimeUs)
        : slot_(host.inputTimeUs_), previous_(host.inputTimeUs_) {
        slot_ = eventTimeUs.value_or(host.services_.scheduler->now());
    }
    ~InputMoment() { slot_ = previous_; }

private:
    // Refers to the host's own slot, so every inputTime call during the handlers reads it.
    std::optional<qint64>& slot_;
    std::optional<qint64> previous_;
};

// Outside any input handler, this is simply the current time.
qint64 MulBase::inputTime() { return inputTimeUs_.value_or(services_.scheduler->now()); }

void MulBase::keyInput(std::optional<qint64> eventTimeUs, const std::function<void()>& handle) {
    // Key handlers read the key event's time through inputTime.
    const InputMoment moment(*this, eventTimeUs);
    handle();
}

// Hit tests run from top to bottom, and the first hit takes the press: hot spot, buttons, windowed
// controls, digits, fields, trail, then spotTouch.
void MulBase::pointerDown(QPoint p, std::optional<qint64> eventTimeUs) {
    const InputMoment moment(*this, eventTimeUs);
    // p is in window coordinates; adding the origin gives the screen point that is logged.
    recordTouch(p + windowOrigin_, true, QStringLiteral("Touch at"));
    pressedDigit_ = -1;
    // The hot spot lies above every other control.
    if (model_.hotSpot().contains(p)) {
        const qint64 now = inputTime();
        // Two presses within kDoubleClickMs make a double press. After one, the stored time goes
        // to -1, so a third press starts a new pair.
        const bool second = lastHotSpotPressUs_ >= 0 && now - lastHotSpotPressUs_ <= qint64(kDoubleClickMs) * 1000;
        lastHotSpotPressUs_ = second ? -1 : now;
        if (second && onHotSpotDoubleClick) onHotSpotDoubleClick();
        return;
    }
    // Answer buttons react to the press, not the click.
    for (int i = ScreenModel::kButtons - 1; i >= 0; --i) {
        ButtonItem& b = model_.buttons[i];
        if (!b.visible || !b.bounds.contains(p)) continue;
        if (b.enabled && b.onClick) {
            // The handler is copied before the call, so it may replace or clear the button's
            // handler while it runs.
            Handler h = b.onClick;
            h(buttonSenders_[i]);
        }
        // A hidden or disabled button under the press still takes the press.
        return;
    }
    if (pressPaintedControl(p)) return;
    for (int i = 0; i < ScreenModel::kDigits; ++i) {
        const DigitItem& d = model_.digits[i];
        if (d.visible && d.bounds.contains(p)) {
            // A digit acts on release, not press; pointerUp checks that the finger comes up on it.
            pressedDigit_ = i;
            return;
        }
    }
    // Fields take the press without acting, so nothing beneath them reacts.
    for (const FieldItem& f : model_.fields)
        if ((f.editVisible && f.editBounds.contains(p)) || (f.label.visible && f.label.bounds.contains(p))) return;
    // The trail is drawn on the window itself and takes the touches that reach it.
    if (model_.trail.isVisible() && model_.trail.isEnabled() && model_.trail.hitTest(p)) {
        model_.trail.mouseDown(model_.trail.toLocal(p));
        return;
    }
    spotTouch(p);
}

bool MulBase::pressPaintedControl(QPoint p) {
    // Controls with a window of their own lie above the window's drawing; the topmost wins.
    const auto windowed = model_.windowed();
    for (auto it = windowed.rbegin(); it != windowed.rend(); ++it) {
        PaintedControl* c = *it;
        if (!c->isVisible() || !c->hitTest(p)) continue;
        captured_ = c;
        if (auto* spot = qobject_cast<TTappingSpot*>(c)) {
            const qint64 now = inputTime();
            // A double press needs both presses on the same spot within kDoubleClickMs; the stored
            // time then goes to -1 so a third press counts as a first.
            const bool second = lastSpotPressed_ == spot && lastSpotPressUs_ >= 0 &&
                                now - lastSpotPressUs_ <= qint64(kDoubleClickMs) * 1000;
            lastSpotPressed_ = spot;
            lastSpotPressUs_ = second ? -1 : now;
            spot->mouseDown(spot->toLocal(p));
            // A second press in quick succession is a double click, reported at once; its
            // release is then no click, but still a release, when the finger comes up (the
            // reaction-time base tells a lift from a finger put straight back by it).
            if (second) {
                spot->dblClick();
                pendingClick_ = nullptr;
            } else {
                pendingClick_ = spot;
                pendingClickPressUs_ = now;
            }
        } else if (auto* matrix = qobject_cast<TMatrixControl*>(c)) {
            matrix->mouseDown(matrix->toLocal(p));
        }
        return true;
    }
    return false;
}

// The release goes to the control captured at the press, even when the finger comes up elsewhere.
void MulBase::pointerUp(QPoint p, std::optional<qint64> eventTimeUs) {
    const InputMoment moment(*this, eventTimeUs);
    recordTouch(p + windowOrigin_, false, QStringLiteral("Release at"));
    if (PaintedControl* c = captured_) {
        captured_ = nullptr;
        if (auto* spot = qobject_cast<TTappingSpot*>(c)) {
            spot->mouseUp(spot->toLocal(p));
            // A click needs a pending press on this spot and a release inside the spot while it is
            // still visible.
            if (pendingClick_ == spot && spot->isVisible() && spot->hitTest(p)) {
                // A tap is the finger touching the spot: its click, reported on release, is
                // timed from the press that began it, as a double click (reported on the
                // second press) is, so the intervals between taps are press to press.
                const InputMoment tap(*this, pendingClickPressUs_);
                spot->click();
            }
        }
        pendingClick_ = nullptr;
    }
    // A digit's handler runs only when the release lands on the same visible digit the press did.
    const int pressed = pressedDigit_;
    pressedDigit_ = -1;
    if (pressed >= 0) {
        const DigitItem& d = model_.digits[pressed];
        if (d.visible && d.bounds.contains(p) && d.onClick) {
            Handler h = d.onClick;
            h(digitSenders_[pressed]);
        }
    }
}

void MulBase::pointerMove(QPoint p, std::optional<qint64> eventTimeUs) {
    const InputMoment moment(*this, eventTimeUs);
    // Only drags with the finger down are logged.
    if (touchDown_)
        recordTouch(p + windowOrigin_, true, QStringLiteral("Drag to"));
    else
        stirKeyPool(p + windowOrigin_);  // a move with no finger down is not logged, but still stirs
    // A captured spot follows the finger.
    if (auto* spot = qobject_cast<TTappingSpot*>(captured_)) spot->mouseMove(spot->toLocal(p));
    // A clickable digit under the pointer is highlighted. Staying on it changes nothing, a digit
    // without a handler ends the highlight, and leaving all digits ends it.
    for (int i = 0; i < ScreenModel::kDigits; ++i) {
        DigitItem& d = model_.digits[i];
        if (!d.visible || !d.bounds.contains(p)) continue;
        if (model_.highlightedDigit == i) return;
        endDigitHighlight();
        if (d.onClick) {
            d.fontColor = kDigitHighlight;
            model_.highlightedDigit = i;
            Q_EMIT changed();
        }
        return;
    }
    endDigitHighlight();
}

// ---- sound ---------------------------------------------------------------------------------------

void MulBase::checkError(const MediaError& error) {
    // Logs the media error with the step it happened at.
    Log(QStringLiteral("MediaPlayer Error: \"%1\" at %2.").arg(error.text, error.step));
}

void MulBase::PlayFile(const QString& fileName, std::optional<PixelRect> videoRect, Handler onDone) {
    // The previous player goes first, and the new generation makes any end notice it still sends
    // stale.
    player_.reset();
    const quint64 generation = ++playGeneration_;
    Log(QStringLiteral("PlayFile: \"%1\".").arg(fileName));
    soundDone_ = std::move(onDone);
    std::optional<QRect> display;
    // The video is placed with its origin centred from the rectangle's width and height.
    if (videoRect) {
        const int width = videoRect->Right - videoRect->Left;
        const int height = videoRect->Bottom - videoRect->Top;
        display = QRect((model_.size.width() - width) / 2, (model_.size.height() - height) / 2, videoRect->Right,
                        videoRect->Bottom);
    }
    // A resolver in services maps battery names to paths; without one the name is used as given.
    const QString path = services_.resolveFile ? services_.resolveFile(fileName) : fileName;
    MediaError error;
    player_ = services_.media->play(path, display, [this, generation] { playFileNotify(generation); }, error);
    recording_ = false;
    if (!player_) {
        checkError(error);
        // A sound that cannot be played ends at once, so the step waiting for it goes on.
        services_.scheduler->post([this, generation] { playFileNotify(generation); });
    }
}

void MulBase::holdMedia(bool held) {
    if (player_) player_->setHeld(held);
    if (recording_ && services_.media->isRecording()) services_.media->setRecordingHeld(held);
}

void MulBase::playFileNotify(quint64 generation) {
    // A stale generation is ignored.
    if (generation != playGeneration_) return;  // a later PlayFile replaced this playback
    // An end that arrives while the battery is held is the step's when the hold is over.
    if (services_.scheduler->held()) {
        // While the scheduler is held the notice is posted again, so it runs once the hold is
        // over.
        services_.scheduler->post([this, generation] { playFileNotify(generation); });
        return;
    }
    if (player_) {
        player_.reset();
    } else {
        Log(QStringLiteral("Player wasn't allocated at PlayFileNotify."));
    }
    if (soundDone_) {
        Log(QStringLiteral("PlayFileNotify Execute"));
        recording_ = false;
        // The handler is moved out before it runs, so a handler that starts the next PlayFile can
        // store its own.
        Handler done = std::move(soundDone_);
        soundDone_.clear();
        done(this);
    } else {
        Log(QStringLiteral("PlayFileNotify Iddle"));
        recording_ = false;
    }
}

void MulBase::StopPlay() {
    // While recording, stopping means stopping the recording.
    if (recording_) {
        StopRecording();
        return;
    }
    if (player_ && player_->isOpen()) {
        Log(QStringLiteral("StopPlay Active"));
        // Because the generation moves on, this playback's onDone never runs; it stays stored
        // until the next PlayFile replaces it.
        ++playGeneration_;  // no end notice for this playback any more
        player_->stop();
    } else if (player_) {
        Log(QStringLiteral("StopPlay Passive"));
    } else {
        Log(QStringLiteral("StopPlay Default"));
    }
}

// recording_ is set only when recording starts; a failure is logged and shown.
void MulBase::RecordSound(const QString& fileName) {
    Log(QStringLiteral("RecordSound: \"%1\".").arg(fileName));
    const QString path = newFilePath(fileName);
    MediaError error;
    if (!services_.media->startRecording(path, error)) {
        recordingFailed(QStringLiteral("The recording \"%1\" could not be started").arg(fileName), error);
        return;
    }
    recording_ = true;
    recordingName_ = fileName;
}

void MulBase::StopRecording() {
    // Does nothing unless RecordSound started a recording.
    if (!recording_) return;
    recording_ = false;
    if (services_.media->isRecording()) {
        Log(QStringLiteral("StopRecording Active"));
        MediaError error;
        if (services_.media->stopRecording(error))
            Log(QStringLiteral("Recording saved: \"%1\".").arg(recordingName_));
        else
            recordingFailed(QStringLiteral("The recording \"%1\" could not be saved").arg(recordingName_), error);
    } else {
        Log(QStringLiteral("StopRecording Passive"));
    }
}

void MulBase::recordingFailed(const QString& what, const MediaError& error) {
    // The test goes on without it; the operator has to know that this answer is missing.
    checkError(error);
    const QString text = QStringLiteral("%1: %2").arg(what, error.text);
    Log(text);
    services_.dialogs->message(text, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
}

namespace {
// A battery name in the data folder, for a host set up without a resolver.
QString inDataFolder(const QString& dataDir, const QString& name) {
    // Backslashes become slashes, so "Sounds\Empty.wav" becomes Sounds/Empty.wav inside the data
    // folder.
    return QDir(dataDir).filePath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}
}  // namespace

std::optional<QString> MulBase::existingFile(const QString& name) {
    // Gives no value unless the path is an existing regular file.
    const QString path = services_.resolveFile ? services_.resolveFile(name) : inDataFolder(services_.dataDir, name);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QString MulBase::newFilePath(const QString& name) {
    // A newFilePath hook in services chooses where new files go; otherwise they go into the data
    // folder.
    return services_.newFilePath ? services_.newFilePath(name) : inDataFolder(services_.dataDir, name);
}

// ---- painted controls ---------------------------------------------------------------------------

void MulBase::SetTrafficLight(int light, const PercentRect& rect) {
    // The light is clamped to 0 through 3, so 7 shows as 3.
    model_.trafficLights.setLight(TTrafficLights::TrafficLightsColors(qBound(0, light, 3)));
    placeControl(model_.trafficLights, rect);
}

void MulBase::SetTappingSpot(const PercentRect& rect, Handler onClick, Color color) {
    // Always the red spot. The same handler takes the click and the double click, so a fast second
    // tap still counts as a tap.
    TTappingSpot& spot = model_.redSpot;
    spot.setColor(color);
    spot.OnClick = onClick;
    spot.OnDblClick = onClick;
    placeControl(spot, rect);
    if (onClick) logPlacement(QStringLiteral("SetTappingSpot"), rect);
}

void MulBase::AddTrailCircle(const QString& caption, int xPercent, int yPercent) {
    // Percent of the window in pixels; ShowTrail makes the trail cover the whole window.
    model_.trail.AddCircle(caption, model_.size.width() * xPercent / 100, model_.size.height() * yPercent / 100);
}

void MulBase::ShowTrail(Handler onCompleted, Handler onLink, Handler onError) {
    TTrail& trail = model_.trail;
    // The trail takes touches only with a completion handler, as pointerDown checks isEnabled.
    trail.setEnabled(bool(onCompleted));
    trail.OnCompleted = std::move(onCompleted);
    trail.OnLink = std::move(onLink);
    trail.OnError = std::move(onError);
    placeControl(trail, {0, 0, 100, 100});
}

void MulBase::LinkNextCircle() {
    // The new link is drawn under the hand: take the hand off and put it back at its place.
    const bool handShown = model_.sprite.IsShown();
    const QPoint at = model_.sprite.position();
    const int picture = model_.sprite.imageIndex();
    if (handShown) model_.sprite.Hide();
    model_.trail.LinkNext();
    if (handShown) model_.sprite.Show(at.x(), at.y(), picture);
}

void MulBase::ClearTrailHandlers() {
    // OnLink is kept.
    model_.trail.OnCompleted.clear();
    model_.trail.OnError.clear();
}

void MulBase::SetMatrix(const QStringList& setup, const PercentRect& rect) {
    model_.matrix.setSetup(setup);
    placeControl(model_.matrix, rect);
}

QStringList MulBase::GetMatrix() { return model_.matrix.setup(); }

void MulBase::HideMatrix() {
    model_.matrix.setVisible(false);
    // The capture is dropped so no release is sent to a hidden matrix.
    if (captured_ == &model_.matrix) captured_ = nullptr;
    Q_EMIT changed();
}

void MulBase::SetColorSpots(const PercentRect& red, const PercentRect& green, const PercentRect& yellow,
                            const PercentRect& blue, Color color) {
    const std::pair<TTappingSpot*, const PercentRect*> spots[] = {
        {&model_.redSpot, &red}, {&model_.greenSpot, &green}, {&model_.yellowSpot, &yellow}, {&model_.blueSpot, &blue}};
    // All four spots get the same colour; activeColorSpot_ 0 means none is active.
    for (const auto& [spot, rect] : spots) {
        spot->setColor(color);
        placeControl(*spot, *rect);
    }
    activeColorSpot_ = 0;
}

void MulBase::ActivateColorSpot(int which, Color offColor, Handler onPress, Color onColor) {
    colorSpotPress_ = std::move(onPress);
    // The active spot, if its kind is 1 to 4, gets offColor and loses its press handler.
    if (TTappingSpot* previous = activeColorSpot_ >= 1 && activeColorSpot_ <= 4 ? model_.spotByKind(activeColorSpot_) : nullptr) {
        previous->setColor(offColor);
        previous->setBorder(false);
        previous->OnMouseDown.clear();
    }
    activeColorSpot_ = which;
    // Any value outside 1 to 4 leaves every spot off.
    if (which < 1 || which > 4) return;
    TTappingSpot* spot = model_.spotByKind(which);
    spot->setColor(onColor);
    spot->setBorder(false);
    // The press goes to whatever handler is stored when it happens.
    spot->OnMouseDown = Handler(this, [this](QObject* sender) {
        if (colorSpotPress_) colorSpotPress_(sender);
    });
}

void MulBase::SetPurpleSpot(const PercentRect& rect, Color color, Handler onPress, Handler onRelease) {
    // Press and release each get their own handler, so a step can time how long the finger stays
    // down.
    TTappingSpot& spot = model_.purpleSpot;
    spot.setColor(color);
    spot.setBorder(false);
    spot.OnMouseDown = std::move(onPress);
    spot.OnMouseUp = std::move(onRelease);
    placeControl(spot, rect);
}

void MulBase::SetSpotBorder(int which, bool border) {
    // A kind with no spot is ignored.
    if (TTappingSpot* spot = model_.spotByKind(which)) spot->setBorder(border);
}

void MulBase::SetMaze(int rows, const PercentRect& rect, Color circleFill, Color background) {
    model_.maze.setRows(rows);
    model_.maze.setBackground(background);
    model_.maze.setCircleFill(circleFill);
    placeControl(model_.maze, rect);
}

// The integer is used as the colour's raw bits.
void MulBase::SetMazeCell(int col, int row, int value) { model_.maze.SetCell(col, row, Color(quint32(value))); }

// ---- the demonstration hand -----------------------------------------------------------------------

namespace {
// One glide step every 25 ms, 40 per second.
constexpr int kHandTickMs = 25;
}

QPoint MulBase::handPositionFor(int xPercent, int yPercent) const {
    // The sprite is shifted left by kTipX, so the fingertip lands on the point.
    return QPoint(xPercent * model_.size.width() / 100 - handpicture::kTipX, yPercent * model_.size.height() / 100);
}

void MulBase::stopHandTimer() {
    if (handTimer_) services_.scheduler->kill(handTimer_);
    handTimer_ = 0;
}

// Shows the hand with picture 0 at the point.
void MulBase::ShowHand(int xPercent, int yPercent) {
    Log(QStringLiteral("ShowHand"));
    const QPoint at = handPositionFor(xPercent, yPercent);
    model_.sprite.Show(at.x(), at.y(), 0);
}

void MulBase::HideHand() {
    Log(QStringLiteral("HideHand"));
    // Stops any click or glide, without calling its handler.
    stopHandTimer();
    model_.sprite.Hide();
}

// Shows picture 1 for durationMs, then picture 0 again, and runs onDone. Any click or glide in
// progress is stopped without its handler.
void MulBase::ClickHand(int durationMs, Handler onDone) {
    Log(QStringLiteral("ClickHand"));
    stopHandTimer();
    const QPoint at = model_.sprite.position();
    model_.sprite.Move(at.x(), at.y(), 1);
    handDone_ = std::move(onDone);
    handTimer_ = services_.scheduler->start(durationMs, [this] {
        stopHandTimer();
        const QPoint p = model_.sprite.position();
        model_.sprite.Move(p.x(), p.y(), 0);
        if (handDone_) {
            Log(QStringLiteral("UnclickHand Execute"));
            // The handler is copied, not moved out, so it stays stored.
            Handler done = handDone_;  // stays stored until the next click or glide replaces it
            done(this);
        } else {
            Log(QStringLiteral("UnclickHand Iddle"));
        }
    }, true);
}

// The hand has a single timer, so a new glide cancels a click or glide in progress without calling
// its handler.
void MulBase::startGlide(QPoint target, Handler onDone, const QString& logLine) {
    stopHandTimer();
    handTarget_ = target;
    handDone_ = std::move(onDone);
    handTimer_ = services_.scheduler->start(kHandTickMs, [this] { glideStep(); }, true);
    Log(logLine);
}

void MulBase::glideStep() {
    const QPoint s = model_.sprite.position();
    int dx = handTarget_.x() - s.x();
    int dy = handTarget_.y() - s.y();
    const qint64 d2 = qint64(dx) * dx + qint64(dy) * dy;
    // Having arrived, the glide stops and runs its handler, which stays stored.
    if (d2 == 0) {
        stopHandTimer();
        if (handDone_) {
            Handler done = handDone_;
            done(this);
            Log(QStringLiteral("MoveHandFinished Execute"));
        } else {
            Log(QStringLiteral("MoveHandFinished Iddle"));
        }
        return;
    }
    // Closer than 10 pixels (d2 < 100), the hand jumps straight to the target.
    if (d2 >= 100) {
        // Each step is about width / 60 pixels long. For W = 1200, dx 300 and dy 400: distance
        // 500, steps 25, so each tick moves 12, 16.
        const double steps = std::sqrt(double(d2)) / (model_.size.width() / 60);
        const int sx = int(std::trunc(dx / steps + 0.5));
        const int sy = int(std::trunc(dy / steps + 0.5));
        // Near the target a tick can overshoot it. On a window wider than 1200 pixels a tick
        // is more than twice the 10 pixels the hand snaps from, and an overshoot could leave
        // it no closer, back and forth for ever: such a step lands on the target instead.
        const qint64 left2 = qint64(dx - sx) * (dx - sx) + qint64(dy - sy) * (dy - sy);
        if (left2 < d2) {
            dx = sx;
            dy = sy;
        }
    }
    model_.sprite.Move(s.x() + dx, s.y() + dy, 0);
}

void MulBase::MoveHand(int xPercent, int yPercent, Handler onDone) {
    const QPoint target = handPositionFor(xPercent, yPercent);
    startGlide(target, std::move(onDone), QStringLiteral("MoveHand to %1, %2.").arg(target.x()).arg(target.y()));
}

void MulBase::MoveHandToSpot(char letter, Handler onDone) {
    // 'a' is spot 0; other letters are clamped to the first or last sequence spot.
    const int index = qBound(0, letter - 'a', kSequenceSpots - 1);
    const QRect spot = model_.spots[index].bounds;
    // The fingertip lands on the spot's top-right corner.
    const QPoint target(spot.left() + spot.width() - handpicture::kTipX, spot.top());
    startGlide(target, std::move(onDone),
               QStringLiteral("MoveHandToSpot to (%1) at %2, %3").arg(QChar::fromLatin1(letter)).arg(target.x()).arg(target.y()));
}

void MulBase::MoveHandToCircle(int index, Handler onDone) {
    // Circle centres are in the trail's own coordinates; the trail covers the window.
    const QPoint centre = QPoint(model_.trail.CircleX(index), model_.trail.CircleY(index)) + model_.trail.bounds().topLeft();
    // The fingertip lands on the circle's centre.
    const QPoint target(centre.x() - handpicture::kTipX, centre.y());
    startGlide(target, std::move(onDone),
               QStringLiteral("MoveHandToCircle #%1 at %2, %3.").arg(index).arg(target.x()).arg(target.y()));
}
