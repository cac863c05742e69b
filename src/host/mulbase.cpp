#include "mulbase.h"

#include "engine/controlform.h"
#include "engine/dialogs.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "engine/scheduler.h"

#include <QDir>
#include <QFile>

namespace {

// Spot positions as hundredths of a tenth of the window width (top, left): placed from the
// width alone, so the pattern keeps its shape on any screen.
constexpr int kSpotTop[ScreenModel::kSpots] = {247, 483, 127, 553, 325, 183, 471, 209, 432, 0};
constexpr int kSpotLeft[ScreenModel::kSpots] = {267, 165, 133, 400, 644, 475, 568, 754, 810, 0};
constexpr int kSpotSize = 40;
constexpr int kSequenceSpots = 9;  // Spot1..Spot9 answer to a..i

constexpr Color kSpotIdle = colors::Teal;
constexpr Color kSpotLit = colors::Red;
constexpr Color kDigitHighlight = colors::Blue;

QString replaceLineBreaks(QString text) {
    for (int i = text.indexOf(QLatin1String("\\n")); i >= 0; i = text.indexOf(QLatin1String("\\n")))
        text.replace(i, 2, QLatin1Char('\n'));
    return text;
}

}  // namespace

MulBase::MulBase(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    for (int i = 0; i < ScreenModel::kButtons; ++i) {
        buttonSenders_[i] = new ControlSender(QStringLiteral("Button%1").arg(i + 1), i, this);
        model_.buttons[i].tag = i;
    }
    for (int i = 0; i < ScreenModel::kDigits; ++i)
        digitSenders_[i] = new ControlSender(QStringLiteral("DigitMemo%1").arg(i), i, this);
    resize(model_.size);
}

MulBase::~MulBase() {
    stopSpotTimer();
    StopClock();
    if (spots_.highlightTimer) services_.scheduler->kill(spots_.highlightTimer);
}

// ---- layout ------------------------------------------------------------------------------------

MulBase::Placement MulBase::placement(const PercentRect& r) const {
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

void MulBase::logPlacement(const QString& name, const PercentRect& r) {
    const Placement p = placement(r);
    Log(QStringLiteral("%1 at %2, %3 of size %4 by %5.").arg(name).arg(p.left).arg(p.top).arg(p.width).arg(p.height));
}

void MulBase::resize(QSize size) {
    model_.size = size;
    const int W = size.width(), H = size.height();
    model_.instruction.bounds = QRect(16, 16, W - 33, H * 4 / 10);
    model_.memo.bounds.setLeft(24);
    model_.memo.bounds.setWidth(W - 49);
    model_.flash.bounds = QRect((W - ScreenModel::kFlashSize.width()) / 2, (H - ScreenModel::kFlashSize.height()) / 2,
                                ScreenModel::kFlashSize.width(), ScreenModel::kFlashSize.height());
    for (int i = 0; i < ScreenModel::kSpots; ++i)
        model_.spots[i].bounds = QRect(W * kSpotLeft[i] / 1000, W * kSpotTop[i] / 1000, kSpotSize, kSpotSize);
    Q_EMIT changed();
}

// ---- screen ------------------------------------------------------------------------------------

void MulBase::ClearScreen() {
    StopClock();
    model_.clock.visible = false;
    model_.instruction.visible = false;
    model_.memo.visible = false;
    model_.memoFrameVisible = false;
    model_.progress.visible = false;
    model_.whiteCard.visible = false;
    model_.image.visible = false;
    endDigitHighlight();
    for (auto& d : model_.digits) d.visible = false;
    HideButtons();
    HideFields();
    StopSpotSequence();
    Q_EMIT changed();
}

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

void MulBase::SetButtonGlyph(int index, const QImage& bitmap) {
    if (index < 0 || index >= ScreenModel::kButtons) return;
    model_.buttons[index].glyph = bitmap;
    Q_EMIT changed();
}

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
    if (index < 0 || index >= ScreenModel::kFields) return QString();
    return model_.fields[index].editText;
}

void MulBase::setFieldText(int index, const QString& text) {
    if (index < 0 || index >= ScreenModel::kFields) return;
    model_.fields[index].editText = text;
    Q_EMIT changed();
}

void MulBase::SetInstruction(const QString& text) {
    LabelItem& m = model_.instruction;
    m.bounds.setHeight(model_.size.height() * 4 / 10);
    m.caption = replaceLineBreaks(text);
    m.visible = !m.caption.isEmpty();
    Q_EMIT changed();
}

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
    const int top = model_.instruction.visible ? H * 2 / 10 : model_.instruction.bounds.top() + 10;
    m.bounds = QRect(24, top, model_.size.width() - 49, qMax(0, bottomPercent * H / 100 - top));
    m.visible = true;
    model_.memoFrame = m.bounds.adjusted(-10, -10, 10, 10);
    model_.memoFrameVisible = true;
    Q_EMIT changed();
}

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
    if (d.onClick) logPlacement(QStringLiteral("ShowDigit \"%1\"").arg(text), rect);
    d.fontHeight = d.bounds.height() * 2 / 3;
    Q_EMIT changed();
}

void MulBase::endDigitHighlight() {
    const int h = model_.highlightedDigit;
    if (h < 0) return;
    model_.digits[h].fontColor = colors::Black;
    model_.highlightedDigit = -1;
    Q_EMIT changed();
}

// ---- progress and clock --------------------------------------------------------------------------

void MulBase::SetProgress(int position, int max, const PercentRect& rect) {
    if (max <= 0) {
        model_.progress.visible = false;
        Q_EMIT changed();
        return;
    }
    model_.progress.max = max;
    model_.progress.position = position;
    const int mid = (rect.Top + rect.Bottom) / 2;
    model_.progress.bounds = place({rect.Left, rect.Top, rect.Right, mid});
    model_.progress.visible = true;
    LabelItem& caption = model_.fields[0].label;
    caption.bounds = place({rect.Left, mid, rect.Right, rect.Bottom});
    caption.caption = QStringLiteral("Overall Progress - %1 out of %2").arg(position).arg(max);
    caption.visible = true;
    model_.fields[0].labelCentred = true;
    Q_EMIT changed();
}

void MulBase::SetClock(const QString& caption, const PercentRect& rect, int position, int max) {
    model_.clock.max = max;
    model_.clock.position = position;
    model_.clock.caption = caption;
    model_.clock.bounds = place(rect);
    model_.clock.visible = true;
    Q_EMIT changed();
}

void MulBase::StartClock(Handler onFull) {
    StopClock();
    clockFull_ = std::move(onFull);
    clockTimer_ = services_.scheduler->start(1000, [this] {
        model_.clock.position += 1;
        Q_EMIT changed();
        if (model_.clock.position >= model_.clock.max) {
            StopClock();
            if (clockFull_) {
                Handler full = std::move(clockFull_);
                clockFull_.clear();
                full(this);
            }
        }
    }, true);
}

void MulBase::StopClock() {
    if (clockTimer_) services_.scheduler->kill(clockTimer_);
    clockTimer_ = 0;
}

// ---- frames --------------------------------------------------------------------------------------

void MulBase::setControlForm(ControlForm* form) {
    form_ = form;
    model_.demonstrationMode = form && form->demonstrationMode();
}

bool MulBase::demonstrationMode() const { return form_ && form_->demonstrationMode(); }

void MulBase::StartFrame(TQFrameBase* frame) {
    currentFrame_ = frame;
    if (frame) frame->Run(this, false);
}

void MulBase::windowShown() {
    model_.demonstrationMode = demonstrationMode();
    StartFrame(form_ ? form_->WelcomeScreen() : nullptr);
    HideFlash();
}

void MulBase::GoToFrame(TQFrameBase* frame, Handler onReturn) {
    if (onReturn) {
        if (int(returnStack_.size()) >= kReturnStackSize) {
            // Nothing already pending is overwritten; this return is refused and said so.
            Log(QStringLiteral("Return stack full (%1 entries): the return to the caller of \"%2\" was not kept.")
                    .arg(kReturnStackSize)
                    .arg(frame ? frame->Name() : QString()));
        } else {
            returnStack_.push_back(std::move(onReturn));
        }
    }
    currentFrame_ = frame;
    Log(QStringLiteral("Go to frame: \"%1\".").arg(frame ? frame->Name() : QString()));
}

void MulBase::FrameFinished() {
    if (!returnStack_.empty()) {
        Handler back = std::move(returnStack_.back());
        returnStack_.pop_back();
        back(this);
        return;
    }
    StartSession();
    services_.platform->closeWindow();
}

void MulBase::RestartBattery() {
    StartFrame(form_ ? form_->WelcomeScreen() : nullptr);
    HideFlash();
    StartSession();
    ClearScreen();
}

// ---- results and log -----------------------------------------------------------------------------

void MulBase::SetResultSection(const QString& name) { section_ = name; }

void MulBase::WriteResult(const QString& key, const QString& value) {
    Log(QStringLiteral("%1.%2 = %3").arg(section_, key, value));
    if (results_) {
        const QString line = section_ + QLatin1Char('\t') + key + QLatin1Char('\t') + value;
        results_->append(line);
        if (onResult) onResult(line);
        return;
    }
    services_.dialogs->message(QStringLiteral("Failed to write results to disk."), QStringLiteral("Error"),
                               MessageIcon::Error, MessageButtons::Ok);
}

void MulBase::Log(const QString& text) { log_.write(services_.scheduler->wallClock(), text); }

bool MulBase::StartSession() {
    if (!demonstrationMode()) {
        const QString hotPath = QDir(services_.dataDir).filePath(QStringLiteral("hot.txt"));
        QString marker;
        QFile hot(hotPath);
        if (hot.open(QIODevice::ReadOnly)) marker = QString::fromLocal8Bit(hot.read(255));
        if (!marker.isEmpty()) {
            const MessageAnswer a = services_.dialogs->message(
                QStringLiteral("Test results for \"%1\" haven't been saved, yet. Do you want to save them now?").arg(marker),
                QStringLiteral("Results not saved!"), MessageIcon::Question, MessageButtons::YesNoCancel);
            if (a == MessageAnswer::Cancel) return false;
            // The debriefing form that saves them is not part of this station yet: Yes is
            // treated as that form being cancelled.
            if (a == MessageAnswer::Yes) return false;
        }
        QMap<QString, QString> fields;
        if (services_.dialogs->showForm(QStringLiteral("TIniForm"), fields) != modal::Ok) return false;
        const QString subject = fields.value(QStringLiteral("edSubject"));
        const QString version = fields.value(QStringLiteral("lbVersion"), QStringLiteral("1"));
        controlMode_ = qMax(0, version.toInt() - 1);
        QFile out(hotPath);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))  // failure is ignored: only a reminder
            out.write((subject + QLatin1Char('-') + version).toLocal8Bit());
    }
    if (form_) form_->ResetFrames();
    results_ = QStringList();
    log_.clear();
    touchMonitor_ = true;
    return true;
}

void MulBase::EndSession() {
    results_.reset();
    touchMonitor_ = false;
}

// ---- touches -------------------------------------------------------------------------------------

void MulBase::recordTouch(QPoint screenPoint, bool down, const QString& what) {
    if (!touchMonitor_) return;
    lastTouch_ = screenPoint;
    touchDown_ = down;
    Log(QStringLiteral("%1 (%2, %3).").arg(what).arg(screenPoint.x()).arg(screenPoint.y()));
}

bool MulBase::GetLastTouch(int& xPercent, int& yPercent, bool& down) {
    xPercent = (lastTouch_.x() - windowOrigin_.x()) * 100 / model_.size.width();
    yPercent = (lastTouch_.y() - windowOrigin_.y()) * 100 / model_.size.height();
    down = touchDown_;
    return down;
}

void MulBase::pointerDown(QPoint p) {
    recordTouch(p + windowOrigin_, true, QStringLiteral("Touch at"));
    pressedDigit_ = -1;
    // The hot spot lies above every other control.
    if (model_.hotSpot().contains(p)) {
        const qint64 now = services_.scheduler->now();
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
            Handler h = b.onClick;
            h(buttonSenders_[i]);
        }
        return;
    }
    for (int i = 0; i < ScreenModel::kDigits; ++i) {
        const DigitItem& d = model_.digits[i];
        if (d.visible && d.bounds.contains(p)) {
            pressedDigit_ = i;
            return;
        }
    }
    for (const FieldItem& f : model_.fields)
        if ((f.editVisible && f.editBounds.contains(p)) || (f.label.visible && f.label.bounds.contains(p))) return;
    spotTouch(p);
}

void MulBase::pointerUp(QPoint p) {
    recordTouch(p + windowOrigin_, false, QStringLiteral("Release at"));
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

void MulBase::pointerMove(QPoint p) {
    if (touchDown_) recordTouch(p + windowOrigin_, true, QStringLiteral("Drag to"));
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

// ---- spot sequence -------------------------------------------------------------------------------

void MulBase::setSpotTimer(int ms) {
    if (spots_.timer)
        services_.scheduler->setInterval(spots_.timer, ms);
    else
        spots_.timer = services_.scheduler->start(ms, [this] { spotTick(); }, true);
}

void MulBase::stopSpotTimer() {
    if (spots_.timer) services_.scheduler->kill(spots_.timer);
    spots_.timer = 0;
}

void MulBase::setSpotsTeal() {
    for (int i = 0; i < kSequenceSpots; ++i) model_.spots[i].color = kSpotIdle;
    Q_EMIT changed();
}

void MulBase::StartSpotSequence(const QString& letters, int initialDelay, int onDuration, int gap, int afterDelay,
                                int responseTimeout, Handler onShown, Handler onInterrupted, Handler onResponseDone,
                                bool ignoreTouches) {
    SpotSequence& s = spots_;
    s.letters = letters;
    s.initialDelay = initialDelay;
    s.onDuration = onDuration;
    s.gap = gap;
    s.afterDelay = afterDelay;
    s.responseTimeout = responseTimeout;
    s.onShown = std::move(onShown);
    s.onInterrupted = std::move(onInterrupted);
    s.onResponseDone = std::move(onResponseDone);
    s.ignoreTouches = ignoreTouches;
    s.state = 0;
    s.response.clear();
    setSpotTimer(initialDelay);
    model_.instruction.visible = false;
    for (int i = 0; i < kSequenceSpots; ++i) {
        model_.spots[i].visible = true;
        model_.spots[i].color = kSpotIdle;
    }
    Q_EMIT changed();
}

void MulBase::spotTick() {
    SpotSequence& s = spots_;
    if (s.state == 0) {
        s.state = 1;
        s.step = 0;
        s.index = 0;
    }
    switch (s.state) {
    case 1: {
        const int spot = s.index < s.letters.size() ? s.letters.at(s.index).toLatin1() - 'a' : -1;
        if (s.step == 0) {
            if (spot >= 0 && spot < kSequenceSpots) {
                model_.spots[spot].visible = true;
                model_.spots[spot].color = kSpotLit;
            }
            setSpotTimer(s.onDuration);
            s.step = 1;
        } else {
            if (spot >= 0 && spot < kSequenceSpots) model_.spots[spot].color = kSpotIdle;
            s.index += 1;
            s.step = 0;
            if (s.index < s.letters.size()) {
                setSpotTimer(s.gap);
            } else {
                s.state = 2;
                setSpotTimer(s.afterDelay);
                if (s.onShown) s.onShown(this);
            }
        }
        Q_EMIT changed();
        break;
    }
    case 2:
        stopSpotTimer();
        if (s.onShown) s.onShown(this);
        PlayFile(QStringLiteral("Beep.wav"), std::nullopt, Handler());
        model_.buttons[0].onClick = Handler(this, [this](QObject*) { spotFinish(); });
        model_.buttons[0].enabled = true;
        if (s.responseTimeout > 0) setSpotTimer(s.responseTimeout);
        s.state = 3;
        break;
    case 3:
        spotFinish();
        break;
    default:
        stopSpotTimer();
        break;
    }
}

void MulBase::spotFinish() {
    stopSpotTimer();
    spots_.state = -1;
    if (spots_.onResponseDone) spots_.onResponseDone(this);
}

void MulBase::spotTouch(QPoint p) {
    SpotSequence& s = spots_;
    if (s.state < 0 || s.ignoreTouches) return;
    if (s.state > 2) {
        if (s.responseTimeout > 0) setSpotTimer(s.responseTimeout);
    } else {
        stopSpotTimer();
        s.state = -1;
        if (s.onInterrupted) s.onInterrupted(this);
    }
    // The nearest spot by its top-left corner; a touch far from every spot still counts for
    // the nearest one rather than being lost.
    int nearest = 0;
    qint64 best = -1;
    for (int i = 0; i < kSequenceSpots; ++i) {
        const QPoint d = p - model_.spots[i].bounds.topLeft();
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) {
            best = dist;
            nearest = i;
        }
    }
    if (s.highlightTimer) {
        services_.scheduler->kill(s.highlightTimer);
        s.highlightTimer = 0;
        setSpotsTeal();
    }
    s.response += QChar('a' + nearest);
    model_.spots[nearest].color = kSpotLit;
    s.highlightTimer = services_.scheduler->start(s.onDuration, [this] {
        services_.scheduler->kill(spots_.highlightTimer);
        spots_.highlightTimer = 0;
        if (spots_.state >= 0) setSpotsTeal();
    }, false);
    Q_EMIT changed();
}

void MulBase::StopSpotSequence() {
    stopSpotTimer();
    for (int i = 0; i < kSequenceSpots; ++i) model_.spots[i].visible = false;
    spots_.state = -1;
    Q_EMIT changed();
}

QString MulBase::GetSpotResponse() { return spots_.response; }

// ---- sound ---------------------------------------------------------------------------------------

void MulBase::checkError(const MediaError& error) {
    Log(QStringLiteral("MediaPlayer Error: \"%1\" at %2.").arg(error.text, error.step));
}

void MulBase::PlayFile(const QString& fileName, std::optional<PixelRect> videoRect, Handler onDone) {
    player_.reset();
    const quint64 generation = ++playGeneration_;
    Log(QStringLiteral("PlayFile: \"%1\".").arg(fileName));
    soundDone_ = std::move(onDone);
    std::optional<QRect> display;
    if (videoRect) {
        const int width = videoRect->Right - videoRect->Left;
        const int height = videoRect->Bottom - videoRect->Top;
        display = QRect((model_.size.width() - width) / 2, (model_.size.height() - height) / 2, videoRect->Right,
                        videoRect->Bottom);
    }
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

void MulBase::playFileNotify(quint64 generation) {
    if (generation != playGeneration_) return;  // a later PlayFile replaced this playback
    if (player_) {
        player_.reset();
    } else {
        Log(QStringLiteral("Player wasn't allocated at PlayFileNotify."));
    }
    if (soundDone_) {
        Log(QStringLiteral("PlayFileNotify Execute"));
        recording_ = false;
        Handler done = std::move(soundDone_);
        soundDone_.clear();
        done(this);
    } else {
        Log(QStringLiteral("PlayFileNotify Iddle"));
        recording_ = false;
    }
}

void MulBase::StopPlay() {
    if (recording_) {
        StopRecording();
        return;
    }
    if (player_ && player_->isOpen()) {
        Log(QStringLiteral("StopPlay Active"));
        ++playGeneration_;  // no end notice for this playback any more
        player_->stop();
    } else if (player_) {
        Log(QStringLiteral("StopPlay Passive"));
    } else {
        Log(QStringLiteral("StopPlay Default"));
    }
}

void MulBase::RecordSound(const QString& fileName) {
    Log(QStringLiteral("RecordSound: \"%1\".").arg(fileName));
    const QString path = services_.newFilePath
                             ? services_.newFilePath(fileName)
                             : QDir(services_.dataDir).filePath(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/')));
    MediaError error;
    if (!services_.media->startRecording(path, error)) {
        checkError(error);
        return;
    }
    recording_ = true;
}

void MulBase::StopRecording() {
    if (!recording_) return;
    if (services_.media->isRecording()) {
        Log(QStringLiteral("StopRecording Active"));
        MediaError error;
        if (!services_.media->stopRecording(error)) checkError(error);
    } else {
        Log(QStringLiteral("StopRecording Passive"));
    }
    recording_ = false;
}

// ---- painted controls and the hand: placed here, drawn by the controls ---------------------------

void MulBase::SetTrafficLight(int, const PercentRect&) {}
void MulBase::SetTappingSpot(const PercentRect&, Handler, Color) {}
void MulBase::AddTrailCircle(const QString&, int, int) {}
void MulBase::ShowTrail(Handler, Handler, Handler) {}
void MulBase::LinkNextCircle() {}
void MulBase::ClearTrailHandlers() {}
void MulBase::SetMatrix(const QStringList&, const PercentRect&) {}
QStringList MulBase::GetMatrix() { return {}; }
void MulBase::SetColorSpots(const PercentRect&, const PercentRect&, const PercentRect&, const PercentRect&, Color) {}
void MulBase::ActivateColorSpot(int, Color, Handler, Color) {}
void MulBase::SetPurpleSpot(const PercentRect&, Color, Handler, Handler) {}
void MulBase::SetSpotBorder(int, bool) {}
void MulBase::SetMaze(int, const PercentRect&, Color, Color) {}
void MulBase::SetMazeCell(int, int, int) {}
void MulBase::ShowHand(int, int) {}
void MulBase::HideHand() {}
void MulBase::ClickHand(int, Handler) {}
void MulBase::MoveHand(int, int, Handler) {}
void MulBase::MoveHandToSpot(char, Handler) {}
void MulBase::MoveHandToCircle(int, Handler) {}
